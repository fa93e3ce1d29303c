#include "data/CSendData.h"

#include "foundation/SafeLiteral.h"

#include "data/CArchive.h"
#include "data/ImportTable.h"

#include <climits>

const CRuntimeClass CSendData::classCSendData = {"CSendData", 1, [] () -> CObject * { return new CSendData; }};

void CSendData::Serialize(CArchive &ar)
{
    // Rows the request carries go out as their import document.
    QString document;
    const bool rowsAsDocument = ar.IsStoring() && ImportRows && Contents.isEmpty();
    if (rowsAsDocument)
        document = ImportDocumentText(*ImportRows);
    QString &contents = rowsAsDocument ? document : Contents;
    if (!ar.IsStoring())
        ImportRows.reset();
    ar.Exchange(Token, Command, Route, Param, CtrlName, Reserved1, Sql, TableName, KeyField,
                KeyValue, Text5, Text6, Text7, AutoField, AutoRule, PageSize, PageIndex,
                BinaryAsBuffers, StampGroupLevel, SortOrder, Totals, Text12, Text13, contents,
                Filter, KeyConditions, RunTriggers, RunSqlCal, Text17, CountSql);
    if (ar.IsStoring()) {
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

bool CSendData::HoldsLoneSurrogate() const
{
    for (const QString *text : {&CtrlName, &Sql, &TableName, &KeyField, &KeyValue, &Text5, &Text6, &Text7,
                                &AutoField, &AutoRule, &SortOrder, &Totals, &Text12, &Text13, &Contents, &Filter,
                                &KeyConditions, &Text17, &CountSql})
        if (HasLoneSurrogate(*text))
            return true;
    return false;
}
