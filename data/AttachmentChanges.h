#pragma once
// The file work of one record save, which touches what exists only once the save has committed.
#include <QList>
#include <QString>

// The file work of one record save. Copies into UserData happen at once (a save fails when its
// file cannot be copied) but are undone by Rollback; deletions of replaced files and of the
// uploads in Temporary wait for Commit.
class AttachmentChanges {
public:
    AttachmentChanges() = default;
    AttachmentChanges(const AttachmentChanges &) = delete;
    AttachmentChanges &operator=(const AttachmentChanges &) = delete;
    // A save that ends without Commit leaves the files as they were.
    ~AttachmentChanges();

    // Puts Temporary\storedName into UserData under the same name. A file already there is
    // replaced only at Commit.
    bool AddUpload(const QString &storedName);
    // UserData\storedName goes at Commit.
    void RemoveStored(const QString &storedName);

    void Commit();
    void Rollback();
    // Takes over the changes of part of the save (one row that was stored); other is left empty.
    void Adopt(AttachmentChanges &other);

private:
    struct Staged {
        QString staging; // the copy, beside the target
        QString target;
    };
    QList<QString> m_created;   // new files in UserData: removed on rollback
    QList<Staged> m_staged;     // replacements of existing files: renamed over them on commit
    QList<QString> m_uploads;   // files in Temporary: removed on commit
    QList<QString> m_removals;  // replaced files in UserData: removed on commit
    bool m_done = false;
};
