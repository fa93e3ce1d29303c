#pragma once
// The file work of one record save, which touches what exists only once the save has committed.
#include <QList>
#include <QString>

#include <functional>

class PendingUploads;

// The file work of one record save. Copies into UserData happen at once (a save fails when its
// file cannot be copied) but are undone by Rollback; deletions of replaced files and of the
// uploads in Temporary wait for Commit.
class AttachmentChanges {
public:
    // Whether a row of the database still names a stored file (AnyRowNamesFile).
    using StillNamed = std::function<bool(const QString &storedName)>;

    // uploads: the waiting uploads the save may take; without them it takes none.
    explicit AttachmentChanges(PendingUploads *uploads) : m_pendingUploads(uploads) {}
    AttachmentChanges(const AttachmentChanges &) = delete;
    AttachmentChanges &operator=(const AttachmentChanges &) = delete;
    // A save that ends without Commit leaves the files as they were.
    ~AttachmentChanges();

    // Puts the session's waiting upload storedName into UserData under the same name; false, with
    // the reason in *reason, when the session sent no such upload or it cannot be copied. A file
    // already there is replaced only at Commit.
    bool AddUpload(const QString &storedName, quint64 session, QString *reason = nullptr);
    // Whether storedName is an upload of the session waiting for a save.
    bool IsWaitingUpload(const QString &storedName, quint64 session) const;
    // The save no longer names UserData\storedName: it goes at Commit, unless a row still names
    // it (a copied row shares its file).
    void RemoveStored(const QString &storedName);

    void Commit(const StillNamed &stillNamed);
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
    PendingUploads *m_pendingUploads;
    QList<QString> m_uploads;   // stored names of the uploads taken: removed on commit
    QList<QString> m_removals;  // stored names the save no longer names: checked on commit
    bool m_done = false;
};
