#pragma once
// Writing the values of a submitted record (a Contents document: ITEM, KEY = field, text = value)
// into the current record of a record set in add or edit mode, converted by each column's type.
// Binary columns hold attached files: the value "display name:stored name" refers to an upload
// in Temporary that the session sent, which moves to UserData with the save. A text column given
// such a value (the picture and document controls on a text column) keeps its file the same way.
#include "data/SessionContext.h"

#include <QString>

class AttachmentChanges;
class CADORecordset;

// Writes every ITEM whose KEY names a column (without regard to case); an empty one that names
// none is skipped, one with a value is refused (the reason names the field) unless no ITEM names
// a column and *columns is asked for (the caller refuses that document as a whole). An unreadable
// document writes nothing and succeeds. False when a write is refused or a column has a type that
// takes no text (the values written so far stay pending). A new record (edit mode 1)
// gets the user's department code in its column Level when stamp is not 0 and the column exists.
// File work is recorded in files, which the save commits or rolls back with its transaction;
// a stored name that is no plain file name, or no upload of the session, is refused. *columns,
// when given, gets the number of items that name a column: 0 means the record holds nothing of
// what was submitted. A field of an edited record submitted as the replies show it keeps what it holds: a NULL one submitted empty
// stays NULL (a typed 0 is stored), and bytes or texts that cannot be shown exactly are never
// written back from their shown form. A field a new record is given empty keeps the column's
// default.
bool FillRecordFromContents(CADORecordset &recordset, const QString &contents, int stamp,
                            const SessionContext &session, AttachmentChanges &files,
                            int *columns = nullptr);

// The stored files the current record names (binary columns and texts that name one): a save that
// deletes the record removes them at its commit, each only when no row names it any more.
void RemoveRecordAttachments(CADORecordset &recordset, AttachmentChanges &files);
