#include "data/RowReferences.h"

#include "data/CADORecordset.h"
#include "data/ReplyValueForm.h"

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

} // namespace

ReferenceLookup RecordValues(CADORecordset &recordset)
{
    return [&recordset](const QString &name) -> std::optional<QString> {
        if (!recordset.IsOpen() || recordset.IsEOF() || recordset.IsBOF())
            return std::nullopt;
        const int index = fieldIndex(recordset, name);
        if (index < 0)
            return std::nullopt;
        return recordset.GetFieldTextAt(index, kDecimals, kDateAndTime);
    };
}
