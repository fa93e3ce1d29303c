#pragma once
// The uploads that wait in a Temporary folder for the record save that takes them into UserData.
// Each belongs to the session that sent it: only that session reads it back or saves it, and the
// uploads a session leaves unsaved are removed when it ends (and the client's own when its data
// service goes). One registry serves every thread of a program.
#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>

// The default of the server's --max-import: no larger than the largest reply (256 MB).
inline constexpr qint64 kDefaultImportLimitBytes = qint64(256) * 1024 * 1024;

// What one user may keep waiting of uploads of one kind (an import's parts) at once.
struct UploadQuota {
    int files = 0;
    qint64 bytes = 0;
};

// What uploads of any kind may take: the bytes one user keeps waiting at once (over all of its
// sessions), and the free space of the folder that no upload takes (the server's --upload-quota
// and --disk-reserve). None by default (the stand-alone client).
struct UploadBounds {
    qint64 userBytes = -1;
    qint64 diskReserveBytes = 0;
};

class PendingUploads {
public:
    // importLimitBytes: the most an import of parts may expand to, and what one session may keep
    // waiting of them at once (the server's --max-import).
    explicit PendingUploads(qint64 importLimitBytes = kDefaultImportLimitBytes, UploadBounds bounds = {});
    // Removes the files of the uploads still waiting.
    ~PendingUploads();
    PendingUploads(const PendingUploads &) = delete;
    PendingUploads &operator=(const PendingUploads &) = delete;

    // A new empty file in folder (made when missing) under a new stored name with the extension,
    // owned by the session; *path receives its path. Empty, with the reason in *error, when no
    // file could be made.
    QString Create(quint64 session, const QString &folder, const QString &extension, QString *path,
                   QString *error);
    // The same for an upload of that many bytes, counted against the quota of the waiting uploads
    // of that extension of the session's user (all its sessions together; none when quota.files
    // is 0): refused (empty, *overQuota set) when it would pass the quota's files or bytes. It is
    // refused too, with the reason in *error, when it would pass the bounds (the user's bytes of
    // every kind, the folder's free space). The count and the file are made at once, so that
    // requests that run side by side cannot together pass them.
    QString Create(quint64 session, const QString &folder, const QString &extension, QString *path,
                   QString *error, qint64 bytes, const UploadQuota &quota, bool *overQuota);
    // See the constructor.
    qint64 ImportLimit() const { return m_importLimit; }
    // The session's uploads count with those of the other sessions of the same owner (a user).
    void SetOwner(quint64 session, const QString &owner);
    // The path of the session's waiting upload of that stored name; empty when the session sent
    // none of that name.
    QString PathOf(quint64 session, const QString &storedName) const;
    // A save took the upload, or it failed to arrive: its file goes and its name is forgotten.
    void Remove(const QString &storedName);
    // The session takes its upload of that stored name for good: its path (the file is then the
    // caller's to remove), its name forgotten; empty, and nothing changed, when the session sent
    // none of that name. Two requests can never both take one upload.
    QString Take(quint64 session, const QString &storedName);
    // The session ended: the files of the uploads it left waiting go.
    void EndSession(quint64 session);

private:
    struct Upload {
        quint64 session = 0;
        QString path;
        QString extension;
        qint64 bytes = 0;
    };
    // Whether the two sessions' uploads count together (under m_lock).
    bool sameOwner(quint64 first, quint64 second) const;
    const qint64 m_importLimit;
    const UploadBounds m_bounds;
    mutable QMutex m_lock;
    QHash<QString, Upload> m_uploads;
    QHash<quint64, QString> m_owners; // by session

};

// The refusals of an upload past the bounds.
QString UploadQuotaText(qint64 userBytes);
QString DiskReserveText(qint64 reserveBytes);

// Removes the uploads in folder that an earlier run left behind: files named as uploads are,
// last written at least age ago.
void RemoveLeftoverUploads(const QString &folder, std::chrono::seconds age);
