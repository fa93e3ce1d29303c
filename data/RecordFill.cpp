#include "data/RecordFill.h"

#include "data/AttachmentChanges.h"
#include "data/CADORecordset.h"
#include "data/COleCurrency.h"
#include "data/COleDateTime.h"
#include "data/COleFile.h"
#include "data/ObjectArchive.h"
#include "platform/TextConvert.h"
#include "platform/db/AdoTypes.h"
#include "foundation/XmlItems.h"

namespace {

constexpr int kAdding = 1;
constexpr int kEditing = 2;

bool isSmallIntegerType(int type)
{
    return type == 2 || type == 11 || type == 16 || type == 17 || type == 18;
}

bool isLongIntegerType(int type)
{
    return type == 3 || (type >= 19 && type <= 21);
}

bool isFloatType(int type)
{
    return type == 4 || type == 5 || type == 131;
}

// Whether the field is numbered by the database.
bool isIdentityField(CADORecordset &recordset, const QString &field)
{
    for (int i = 0; i < recordset.GetFieldCount(); ++i) {
        if (recordset.GetFieldName(i).compare(field, Qt::CaseInsensitive) != 0)
            continue;
        DbFieldInfo info;
        return recordset.GetFieldInfo(i, &info)
            && adodb::IsIdentityColumn(info.m_nType, int(info.m_lAttributes));
    }
    return false;
}

// The COleFile the field holds, or null.
std::unique_ptr<COleFile> storedFile(CADORecordset &recordset, const QString &field)
{
    if (recordset.IsFieldNull(field))
        return nullptr;
    return ObjectAs<COleFile>(recordset.GetFieldObject(field));
}

bool writeAttachment(CADORecordset &recordset, const QString &field, const QString &value,
                     AttachmentChanges &files)
{
    const qsizetype colon = value.indexOf(u':');
    COleFile file;
    file.DisplayName = colon < 0 ? value : value.left(colon);
    file.StoredName = colon < 0 ? QString() : value.mid(colon + 1);

    if (recordset.GetEditMode() == kEditing) {
        const auto current = storedFile(recordset, field);
        if (current && current->StoredName == file.StoredName)
            return true;
        if (current)
            files.RemoveStored(current->StoredName);
        if (file.StoredName.isEmpty())
            return recordset.SetFieldNull(field);
    }
    if (!files.AddUpload(file.StoredName))
        return false;
    return recordset.SetFieldObject(&file, field);
}

bool removeAttachment(CADORecordset &recordset, const QString &field, AttachmentChanges &files)
{
    if (const auto current = storedFile(recordset, field); current && !current->StoredName.isEmpty())
        files.RemoveStored(current->StoredName);
    return recordset.SetFieldNull(field);
}

bool writeValue(CADORecordset &recordset, const QString &field, const QString &value,
                AttachmentChanges &files)
{
    const int type = recordset.GetFieldType(field);
    const bool empty = value.isEmpty();
    if (isSmallIntegerType(type))
        return recordset.SetFieldShort(field, empty ? 0 : short(LeadingInt(value)));
    if (isLongIntegerType(type))
        return recordset.SetFieldLong(field, empty ? 0 : LeadingInt(value));
    if (isFloatType(type))
        return recordset.SetFieldDouble(field, empty ? 0 : LeadingDouble(value));
    if (type == adodb::adCurrency) {
        COleCurrency currency;
        if (empty || !currency.ParseCurrency(value))
            if (!currency.ParseCurrency(QStringLiteral("0")))
                return recordset.SetFieldNull(field);
        return recordset.SetFieldCurrency(field, currency);
    }
    if (adodb::IsDateType(type)) {
        if (empty)
            return recordset.SetFieldNull(field);
        COleDateTime date;
        if (!date.ParseDateTime(value))
            return false;
        return recordset.SetFieldDate(field, date);
    }
    if (adodb::IsTextType(type))
        return recordset.SetFieldString(field, value);
    if (adodb::IsBinaryType(type))
        return empty ? removeAttachment(recordset, field, files)
                     : writeAttachment(recordset, field, value, files);
    return false;
}

} // namespace

bool FillRecordFromContents(CADORecordset &recordset, const QString &contents, int stamp,
                            const SessionContext &session, AttachmentChanges &files,
                            int *columns)
{
    if (columns)
        *columns = 0;
    QList<XmlItem> items;
    if (!ReadXmlItems(contents, &items))
        return true;
    for (const XmlItem &item : std::as_const(items)) {
        const QString field = item.attribute(QStringLiteral("KEY"));
        if (!recordset.FieldExists(field))
            continue;
        if (columns)
            ++*columns;
        // An auto-numbered field that a new record leaves empty is numbered by the database,
        // not set to 0.
        if (recordset.GetEditMode() == kAdding && item.text.trimmed().isEmpty()
            && isIdentityField(recordset, field))
            continue;
        if (!writeValue(recordset, field, item.text.trimmed(), files))
            return false;
    }
    const QString level = QStringLiteral("Level");
    if (recordset.GetEditMode() == kAdding && stamp != 0 && recordset.FieldExists(level))
        return recordset.SetFieldString(level, session.UserLevel);
    return true;
}
