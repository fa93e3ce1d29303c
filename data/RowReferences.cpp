#include "data/RowReferences.h"

#include "data/CADORecordset.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/RecordContents.h"
#include "data/ReplyValueForm.h"
#include "platform/db/DbValue.h"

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

namespace {

// A field's value as stored, with its text; NULL is its text (0 of a number, the empty text), as
// statements that use the value expect.
ReferenceValue fieldValue(CADORecordset &recordset, int index)
{
    ReferenceValue value{recordset.GetFieldKeyText(recordset.GetFieldName(index), kDecimals, kDateAndTime),
                         recordset.GetFieldValueAt(index)};
    if (adodb::IsDbEmptyOrNull(value.value))
        value.value = value.text;
    return value;
}

} // namespace

ValueLookup RecordValues(CADORecordset &recordset)
{
    return [&recordset](const QString &name) -> std::optional<ReferenceValue> {
        if (!hasRecord(recordset))
            return std::nullopt;
        const int index = fieldIndex(recordset, name);
        if (index < 0)
            return std::nullopt;
        return fieldValue(recordset, index);
    };
}

ValueLookup RecordSnapshot(CADORecordset &recordset)
{
    QHash<QString, ReferenceValue> values;
    if (hasRecord(recordset))
        for (int i = 0; i < recordset.GetFieldCount(); ++i) {
            const QString key = recordset.GetFieldName(i).toCaseFolded();
            if (!values.contains(key))
                values.insert(key, fieldValue(recordset, i));
        }
    return [values](const QString &name) -> std::optional<ReferenceValue> {
        const auto it = values.constFind(name.toCaseFolded());
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    };
}

ValueLookup TextValues(ReferenceLookup texts)
{
    if (!texts)
        return {};
    return [texts = std::move(texts)](const QString &name) -> std::optional<ReferenceValue> {
        if (const std::optional<QString> text = texts(name))
            return ReferenceValue{*text, *text};
        return std::nullopt;
    };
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

ValueLookup SaveQuestionValues(const CSendData &request, const QString &autoNumber, ValueLookup record)
{
    return [submitted = ContentsValues(request.Contents), field = request.AutoField, autoNumber,
            record = std::move(record)](const QString &name) -> std::optional<ReferenceValue> {
        if (!autoNumber.isEmpty() && name.compare(field, Qt::CaseInsensitive) == 0)
            return ReferenceValue{autoNumber, autoNumber};
        if (std::optional<QString> value = submitted.find(name))
            return ReferenceValue{*value, *value};
        return record ? record(name) : std::nullopt;
    };
}
