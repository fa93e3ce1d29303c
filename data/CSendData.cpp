/*
 * Moves a request through an archive and checks its texts. Serialize handles both directions with
 * one field sequence, so storing and loading must keep the same order; the blob comes last, after
 * its length and the Compress value. HoldsLoneSurrogate and RequestXmlRefusal both walk the list
 * that textsOf builds.
 */
#include "data/CSendData.h"

#include "foundation/SafeLiteral.h"

#include "data/CArchive.h"
#include "data/ImportTable.h"
#include "data/RequestXml.h"
#include "platform/XmlShape.h"

#include <array>
#include <climits>

const CRuntimeClass CSendData::classCSendData = {"CSendData", 1, [] () -> CObject * { return new CSendData; }};

void CSendData::Serialize(CArchive &ar)
{
    // Rows the request carries go out as their import document.
    QString document;
    // Contents that is already filled takes precedence over the rows. The converted text stays in
    // a local, so storing leaves the request unchanged.
    const bool rowsAsDocument = ar.IsStoring() && ImportRows && Contents.isEmpty();
    if (rowsAsDocument)
        document = ImportDocumentText(*ImportRows);
    QString &contents = rowsAsDocument ? document : Contents;
    // Rows left from an earlier use would not belong to the request being loaded.
    if (!ar.IsStoring())
        ImportRows.reset();
    ar.Exchange(Token, Command, Route, Param, CtrlName, Reserved1, Sql, TableName, KeyField,
                KeyValue, Text5, Text6, Text7, AutoField, AutoRule, PageSize, PageIndex,
                BinaryAsBuffers, StampGroupLevel, SortOrder, Totals, Text12, Text13, contents,
                Filter, KeyConditions, RunTriggers, RunSqlCal, Text17, CountSql);
    if (ar.IsStoring()) {
        // The length travels as an int, which cannot describe a larger blob.
        if (Blob.size() > INT_MAX)
            throw CArchiveException(CArchiveException::genericException);
        ar.WriteInt(BlobLength());
        ar.WriteInt(Compress);
        ar.Write(Blob);
    } else {
        const int blobLength = ar.ReadInt();
        Compress = ar.ReadInt();
        Blob = ar.ReadBytes(blobLength);
    }
}

namespace {

// The texts a request carries.
std::array<const QString *, 19> textsOf(const CSendData &r)
{
    // The pointers lead into the request, so the array must not outlive it. A new text field needs
    // an entry here, or neither check sees it.
    return {&r.CtrlName, &r.Sql,      &r.TableName, &r.KeyField, &r.KeyValue, &r.Text5,    &r.Text6,
            &r.Text7,    &r.AutoField, &r.AutoRule, &r.SortOrder, &r.Totals,  &r.Text12,   &r.Text13,
            &r.Contents, &r.Filter,   &r.KeyConditions, &r.Text17, &r.CountSql};
}

} // namespace

bool CSendData::HoldsLoneSurrogate() const
{
    for (const QString *text : textsOf(*this))
        if (HasLoneSurrogate(*text))
            return true;
    return false;
}

// Gives the message for the first text refused, or an empty string when none is; a text that does
// not start with '<' is passed over.
QString RequestXmlRefusal(const CSendData &request)
{
    for (const QString *text : textsOf(request)) {
        const QStringView document = QStringView(*text).trimmed();
        if (!document.startsWith(u'<'))
            continue;
        if (const QString refusal = XmlShapeRefusal(document); !refusal.isEmpty())
            return QStringLiteral("请求中的XML文档%1,超过上限,没有执行").arg(refusal);
    }
    return {};
}
