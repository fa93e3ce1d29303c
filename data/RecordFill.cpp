#include "data/RecordFill.h"

#include "data/AttachmentChanges.h"
#include "data/CADORecordset.h"
#include "data/COleFile.h"
#include "data/ObjectArchive.h"
#include "data/ReplyValueForm.h"
#include "platform/XmlText.h"
#include "platform/db/AdoTypes.h"
#include "foundation/XmlItems.h"

namespace {

constexpr int kAdding = 1;
constexpr int kEditing = 2;

// The COleFile the field holds, or null.
std::unique_ptr<COleFile> storedFile(CADORecordset &recordset, const QString &field)
{
    if (recordset.IsFieldNull(field))
        return nullptr;
    return ObjectAs<COleFile>(recordset.GetFieldObject(field));
}

bool writeAttachment(CADORecordset &recordset, const QString &field, const QString &value,
                     quint64 session, AttachmentChanges &files)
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
    QString refusal;
    if (!files.AddUpload(file.StoredName, session, &refusal)) {
        recordset.SetLastError(refusal);
        return false;
    }
    return recordset.SetFieldObject(&file, field);
}

bool removeAttachment(CADORecordset &recordset, const QString &field, AttachmentChanges &files)
{
    if (const auto current = storedFile(recordset, field); current && !current->StoredName.isEmpty())
        files.RemoveStored(current->StoredName);
    return recordset.SetFieldNull(field);
}

bool writeValue(CADORecordset &recordset, const QString &field, const QString &value,
                quint64 session, AttachmentChanges &files)
{
    const int type = recordset.GetFieldType(field);
    if (adodb::IsBinaryType(type))
        return value.isEmpty() ? removeAttachment(recordset, field, files)
                               : writeAttachment(recordset, field, value, session, files);
    // Numbers, dates and texts as the record set stores a text by the field's type.
    return recordset.SetFieldText(value, field);
}

// Whether an edited record's field is submitted as the replies show what it holds. Such a field
// keeps what it holds: a NULL field submitted empty stays NULL (a typed 0 is a value and is
// stored), and a value that cannot be shown exactly (bytes that are no attachment, a text holding
// a character documents cannot carry) is never written back from its shown form.
bool submitsWhatItHolds(CADORecordset &recordset, const QString &field, const QString &value)
{
    if (recordset.GetEditMode() != kEditing)
        return false;
    if (value.isEmpty() && recordset.IsFieldNull(field))
        return true;
    return value == XmlCarriableText(recordset.GetFieldRowText(field, kDecimals, kDateAndTime)).trimmed();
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
        const QString value = item.text.trimmed();
        // A field that a new record leaves empty keeps the column's default (NULL when it has
        // none; an auto-numbered one is numbered by the database), not an empty text or a 0.
        if (recordset.GetEditMode() == kAdding && value.isEmpty())
            continue;
        if (submitsWhatItHolds(recordset, field, value))
            continue;
        if (!writeValue(recordset, field, value, session.SessionId, files))
            return false;
    }
    const QString level = QStringLiteral("Level");
    if (recordset.GetEditMode() == kAdding && stamp != 0 && recordset.FieldExists(level))
        return recordset.SetFieldString(level, session.UserLevel);
    return true;
}
