#pragma once
// What the three item property dialogs share: the page list (an empty entry for every page, then
// one entry per page button, its caption with its page), the font chooser over an item's stored
// font (controls/FontChoice.h), and the entry row of a labelled control.
#include "controls/FontChoice.h"

#include <QList>
#include <QString>

class QComboBox;
class QDialog;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

// The caption edit (1010) and the font button (1001) every item dialog begins with; the dialog
// gets its template number as object name and its caption.
struct NavDialogTop {
    QLineEdit *caption = nullptr;
    QPushButton *font = nullptr;
};
NavDialogTop MakeNavDialogTop(QDialog *dialog, const QString &templateId, const QString &title);

// Fills the list: "" with -1, then each button of items in order, its caption with its page.
void FillPageList(QComboBox *list, const QList<QWidget *> &items);
// Selects the first entry with exactly the text; the empty entry for an empty text; none when no
// entry has it. Returns the index selected, -1 for none.
int SelectPageEntry(QComboBox *list, const QString &text);
