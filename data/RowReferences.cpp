#include "data/RowReferences.h"

#include "data/CADORecordset.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/RecordContents.h"
#include "data/ReplyValueForm.h"

#include <memory>

namespace {

int fieldIndex(CADORecordset &recordset, const QString &name)
{
    const int index = recordset.GetFieldIndex(name);
    if (index >= 0)
        return index;
    for (int i = 0; i < recordset.GetFieldCount(); ++i)
        if (recordset.GetFieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool hasRecord(CADORecordset &recordset)
{
    return recordset.IsOpen() && !recordset.IsEOF() && !recordset.IsBOF();
}

} // namespace

ReferenceLookup RecordValues(CADORecordset &recordset)
{
    return [&recordset](const QString &name) -> std::optional<QString> {
        if (!hasRecord(recordset))
            return std::nullopt;
        const int index = fieldIndex(recordset, name);
        if (index < 0)
            return std::nullopt;
        return recordset.GetFieldTextAt(index, kDecimals, kDateAndTime);
    };
}

NamedValues RecordSnapshot(CADORecordset &recordset)
{
    NamedValues values;
    if (!hasRecord(recordset))
        return values;
    for (int i = 0; i < recordset.GetFieldCount(); ++i)
        values.insert(recordset.GetFieldName(i), recordset.GetFieldTextAt(i, kDecimals, kDateAndTime));
    return values;
}

ReferenceLookup QueriedRecordValues(CLocalDataService &service, const QString &select)
{
    auto values = std::make_shared<std::optional<NamedValues>>();
    return [&service, select, values](const QString &name) -> std::optional<QString> {
        if (!*values)
            *values = ContentsValues(QueryAsContentsText(service, select));
        return (*values)->find(name);
    };
}

ReferenceLookup SaveQuestionValues(const CSendData &request, const QString &autoNumber,
                                   ReferenceLookup record)
{
    return [submitted = ContentsValues(request.Contents), field = request.AutoField, autoNumber,
            record = std::move(record)](const QString &name) -> std::optional<QString> {
        if (!autoNumber.isEmpty() && name.compare(field, Qt::CaseInsensitive) == 0)
            return autoNumber;
        if (std::optional<QString> value = submitted.find(name))
            return value;
        return record ? record(name) : std::nullopt;
    };
}

void SubstituteRowReferences(QString &text, CADORecordset &recordset)
{
    if (text.isEmpty() || !hasRecord(recordset))
        return;
    text = FillReferences(text, {{}, RecordValues(recordset), {}}, ParamLiteral::Sql);
}
