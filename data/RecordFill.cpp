#include "data/RecordFill.h"

#include "data/AttachmentChanges.h"
#include "data/AttachmentFiles.h"
#include "data/CADORecordset.h"
#include "data/COleFile.h"
#include "data/ObjectArchive.h"
#include "data/ReplyValueForm.h"
#include "platform/XmlText.h"
#include "platform/db/AdoTypes.h"
#include "foundation/XmlItems.h"

#include <QFileInfo>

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
    COleFile file;
    SplitAttachmentText(value, &file.DisplayName, &file.StoredName);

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

// The stored name the text field of the current record names, or empty.
QString storedNameInField(CADORecordset &recordset, const QString &field)
{
    QString text;
    if (recordset.IsFieldNull(field) || !recordset.GetFieldString(field, text))
        return {};
    return StoredNameInText(text);
}

// A text that names a stored file ("display name:stored name") keeps it as a binary column does:
// an upload of the session moves to UserData with the save, and the file the field named before
// goes at the commit when no row names it any more. A name that is neither waiting nor stored is
// refused, as for a binary column: the text would name a file that does not exist.
bool writeText(CADORecordset &recordset, const QString &field, const QString &value,
               quint64 session, AttachmentChanges &files)
{
    const QString named = StoredNameInText(value);
    const QString before = recordset.GetEditMode() == kEditing ? storedNameInField(recordset, field) : QString();
    if (!named.isEmpty() && named != before
        && (files.IsWaitingUpload(named, session)
            || !QFileInfo::exists(ProgramFolderFile(QStringLiteral("UserData"), named)))) {
        QString refusal;
        if (!files.AddUpload(named, session, &refusal)) {
            recordset.SetLastError(refusal);
            return false;
        }
    }
    if (!recordset.SetFieldText(value, field))
        return false;
    if (!before.isEmpty() && before != named)
        files.RemoveStored(before);
    return true;
}

bool writeValue(CADORecordset &recordset, const QString &field, const QString &value,
                quint64 session, AttachmentChanges &files)
{
    const int type = recordset.GetFieldType(field);
    if (adodb::IsBinaryType(type))
        return value.isEmpty() ? removeAttachment(recordset, field, files)
                               : writeAttachment(recordset, field, value, session, files);
    if (adodb::IsTextType(type))
        return writeText(recordset, field, value, session, files);
    // Numbers and dates as the record set stores a text by the field's type.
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
    // A value for a column the table lacks (a control bound to a misspelled column) would be
    // lost without a word: the save is refused naming it. An empty one loses nothing. A document
    // that names no column at all is the caller's to refuse (*columns stays 0).
    QString lacking;
    int named = 0;
    for (const XmlItem &item : std::as_const(items)) {
        const QString field = item.attribute(QStringLiteral("KEY"));
        const QString value = item.text.trimmed();
        if (!recordset.FieldExists(field)) {
            if (!value.isEmpty() && lacking.isEmpty())
                lacking = field;
            continue;
        }
        ++named;
        if (columns)
            ++*columns;
        // A field that a new record leaves empty keeps the column's default (NULL when it has
        // none; an auto-numbered one is numbered by the database), not an empty text or a 0.
        if (recordset.GetEditMode() == kAdding && value.isEmpty())
            continue;
        if (submitsWhatItHolds(recordset, field, value))
            continue;
        if (!writeValue(recordset, field, value, session.SessionId, files))
            return false;
    }
    if (!lacking.isEmpty() && (named > 0 || !columns)) {
        recordset.SetLastError(QStringLiteral("数据表中没有字段%1,没有保存任何数据").arg(lacking));
        return false;
    }
    const QString level = QStringLiteral("Level");
    if (recordset.GetEditMode() == kAdding && stamp != 0 && recordset.FieldExists(level))
        return recordset.SetFieldString(level, session.UserLevel);
    return true;
}

void RemoveRecordAttachments(CADORecordset &recordset, AttachmentChanges &files)
{
    for (int index = 0; index < recordset.GetFieldCount(); ++index) {
        const QString field = recordset.GetFieldName(index);
        const int type = recordset.GetFieldTypeAt(index);
        if (adodb::IsBinaryType(type)) {
            if (const auto file = storedFile(recordset, field); file && !file->StoredName.isEmpty())
                files.RemoveStored(file->StoredName);
        } else if (adodb::IsTextType(type)) {
            if (const QString name = storedNameInField(recordset, field); !name.isEmpty())
                files.RemoveStored(name);
        }
    }
}
