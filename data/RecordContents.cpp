/*
 * Writes a record set's current row as key/value XML; the select variant opens its own record set
 * and passes the first row through the same writer.
 */
#include "data/RecordContents.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "platform/XmlText.h"
#include "platform/db/AdoTypes.h"

namespace {

QString escaped(const QString &text)
{
    QString out = XmlCarriableText(text).toHtmlEscaped(); // & < > "
    // Must follow the other escapes, or the ampersand it inserts would be escaped again.
    out.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return out;
}

} // namespace

QString RecordAsContentsText(CADORecordset &recordset)
{
    QString text = QStringLiteral("<Contents>");
    // A record set that is not open yields an element without items, not an empty text.
    const int count = recordset.IsOpen() ? recordset.GetFieldCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (adodb::IsBinaryType(recordset.GetFieldTypeAt(i)))
            continue;
        // One arg call fills both places, so a "%2" within a field name stays text.
        text += QStringLiteral("<ITEM KEY=\"%1\">%2</ITEM>")
                    .arg(escaped(recordset.GetFieldName(i)),
                         escaped(recordset.GetFieldTextAt(i, 6, 1)));
    }
    return text + QStringLiteral("</Contents>");
}

QString QueryAsContentsText(CLocalDataService &service, const BoundText &select)
{
    CADORecordset recordset(&service.Connection());
    if (select.text.isEmpty() || !recordset.OpenOne(select) || recordset.GetRecordCount() < 1)
        return {};
    recordset.MoveFirst();
    return RecordAsContentsText(recordset);
}
