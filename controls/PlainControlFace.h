#pragma once
// The plain face of the controls that show no live content of their own here (picture frame,
// OLE container, chart, map, HTML view, progress bar): a framed box with the control's kind and
// name, so that a designed window still shows where each one sits.
#include <QRect>
#include <QString>

class QWidget;

// Paints the face over the whole widget: a light panel, a grey frame, the title in the top left
// and the note, when there is one, centred below it.
void PaintPlainFace(QWidget *widget, const QString &title, const QString &note = QString());

// Places a control's window in parent at rect, shown unless hidden; false without a parent.
bool PlacePlainControl(QWidget *control, const QRect &rect, QWidget *parent, int hidden);
