#pragma once
// The ticket printer's commands: the action text of a report page (root with ITEM children, each
// with ACTION, FONT and a text) filled with one page's values and turned into ESC/POS bytes.
#include <QByteArray>
#include <QString>

class CReportBand;

// A fresh copy of the action text with every "?Field" of the page's cells (in any case; the
// longest field that the text after "?" starts with) replaced by the cell's
// display text, escaped for XML so that it stands as text in an attribute or an ITEM alike. Each
// page fills its own copy, so no page prints another page's values.
QString FillTicket(const QString &actionText, const CReportBand &page);

// The bytes of one ticket: initialisation, the items in order, the closing line feed and the cut.
// A text that does not parse sends no items.
QByteArray TicketBytes(const QString &actionText);
