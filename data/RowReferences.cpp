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

// A field's value as stored, with its text: NULL binds as NULL (never as the 0 or empty text a
// number or date shows for it), and inside a string it is the empty text.
ReferenceValue fieldValue(CADORecordset &recordset, int index)
{
    const QVariant stored = recordset.GetFieldValueAt(index);
    if (adodb::IsDbEmptyOrNull(stored))
        return ReferenceValue{QString(), QVariant()};
    return ReferenceValue{recordset.GetFieldKeyText(recordset.GetFieldName(index), kDecimals, kDateAndTime),
                          stored};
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

ReferenceLookup QueriedRecordValues(CLocalDataService &service, const BoundText &select)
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
        // A submitted field is read back from the record, as the record holds it: an empty number
        // is NULL, "１２" the number 12. A submitted name that names no field is its text.
        // An attached file's field keeps its submitted text ("shown name:stored name").
        std::optional<QString> sent = submitted.find(name);
        if (record)
            if (std::optional<ReferenceValue> value = record(name))
                if (!sent || value->value.typeId() != QMetaType::QByteArray)
                    return value;
        if (sent)
            return ReferenceValue{*sent, *sent};
        return std::nullopt;
    };
}
