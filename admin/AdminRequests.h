#pragma once
// The synchronous requests of the users and rights windows. They go where the system tables are
// (the in-process data service stand-alone, the application server in the network setting), so the
// windows behave alike in both settings; the request path has shown a failure's message.
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

class CGetData;
class CSendData;

using AdminRows = QList<QHash<QString, QString>>; // upper-case element name -> text, per row

// True when the request was answered with Status 1.
bool AdminRequest(CSendData &request, CGetData *reply);
// A REQ_QUERY; rows and the reply's record count on success.
bool AdminQuery(const QString &sql, AdminRows *rows, int *recordCount = nullptr);

// A rectangle of a dialog template in dialog units, in pixels of the dialog font (8 points).
inline QRect DialogUnits(int x, int y, int width, int height)
{
    return QRect(x * 3 / 2, y * 13 / 8, width * 3 / 2, height * 13 / 8);
}
