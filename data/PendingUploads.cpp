/*
 * Keeps a registry of uploaded files that wait on disk, keyed by stored name, and refuses a new
 * one that would pass a quota, the user's total or the disk reserve. Create enters a placeholder
 * under the lock, makes the file with the lock released, then swaps the placeholder for the real
 * entry. An entry leaves through Remove or EndSession, which delete the file, or through Take,
 * which leaves the file to the caller. SetOwner must have run for a user's sessions before their
 * uploads count together.
 */
#include "data/PendingUploads.h"

#include "data/AttachmentFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <atomic>

namespace {

qint64 megabytes(qint64 bytes)
{
    // Rounds up, so that a limit between two whole megabytes is told as the higher: 1048576 bytes
    // give 1, 1048577 give 2, and 0 stays 0.
    return (bytes + 1024 * 1024 - 1) / (1024 * 1024);
}

} // namespace

QString UploadQuotaText(qint64 userBytes)
{
    return QStringLiteral("您在服务器上等待保存的上传文件和导入数据已达%1MB的上限(--upload-quota),服务器没有接收这个文件,"
                          "请先保存或放弃已插入的附件后再试")
        .arg(megabytes(userBytes));
}

QString DiskReserveText(qint64 reserveBytes)
{
    return QStringLiteral("服务器的磁盘剩余空间不足(须保留%1MB,--disk-reserve),服务器没有接收这个文件,请通知系统管理员")
        .arg(megabytes(reserveBytes));
}

PendingUploads::PendingUploads(qint64 importLimitBytes, UploadBounds bounds)
    : m_importLimit(importLimitBytes), m_bounds(bounds)
{
}

void PendingUploads::SetOwner(quint64 session, const QString &owner)
{
    QMutexLocker locker(&m_lock);
    m_owners.insert(session, owner);
}

bool PendingUploads::sameOwner(quint64 first, quint64 second) const
{
    if (first == second)
        return true;
    const auto owner = m_owners.constFind(first);
    // A first session without an owner matches no session but itself, so unregistered sessions are
    // not added up as if they were one user.
    return owner != m_owners.cend() && m_owners.value(second) == *owner;
}

PendingUploads::~PendingUploads()
{
    for (const Upload &upload : std::as_const(m_uploads))
        QFile::remove(upload.path);
}

QString PendingUploads::Create(quint64 session, const QString &folder, const QString &extension,
                               QString *path, QString *error)
{
    bool overQuota = false;
    return Create(session, folder, extension, path, error, 0, UploadQuota{}, &overQuota);
}

QString PendingUploads::Create(quint64 session, const QString &folder, const QString &extension,
                               QString *path, QString *error, qint64 bytes, const UploadQuota &quota,
                               bool *overQuota)
{
    *overQuota = false;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("文件无法保存: 无法建立文件夹 %1").arg(folder);
        return {};
    }
    // The quota and the bounds are counted and the upload entered under one lock; the file is
    // made after.
    static std::atomic<quint64> reservations{0};
    // The counter is atomic and shared by all registries of the process, so requests side by side
    // get different placeholder keys.
    const QString key = QStringLiteral("<reserved>") + QString::number(++reservations);
    {
        QMutexLocker locker(&m_lock);
        int files = 0;
        qint64 held = 0;
        qint64 ownerHeld = 0;
        for (const Upload &upload : std::as_const(m_uploads)) {
            if (!sameOwner(session, upload.session))
                continue;
            // ownerHeld takes in every extension, for the user's bound; files and held take only
            // the extension asked for, for the quota.
            ownerHeld += upload.bytes;
            if (upload.extension == extension) {
                ++files;
                held += upload.bytes;
            }
        }
        // The new upload is counted in: with quota.files 3 and two waiting, the third passes; with
        // three waiting, the fourth is refused. Reaching the byte limit exactly is still allowed.
        if (quota.files > 0 && (files + 1 > quota.files || held + bytes > quota.bytes)) {
            *overQuota = true;
            return {};
        }
        // Only a negative bound switches this check off; 0 is a real bound that refuses an upload
        // of even one byte.
        if (m_bounds.userBytes >= 0 && ownerHeld + bytes > m_bounds.userBytes) {
            *error = UploadQuotaText(m_bounds.userBytes);
            return {};
        }
        if (m_bounds.diskReserveBytes > 0) {
            const QStorageInfo disk(folder);
            // A volume whose free space cannot be determined refuses the upload just as a full one
            // does.
            if (!disk.isValid() || disk.bytesAvailable() - bytes < m_bounds.diskReserveBytes) {
                *error = DiskReserveText(m_bounds.diskReserveBytes);
                return {};
            }
        }
        // The path stays empty until the file exists, but the bytes already count for the next
        // request that gets the lock.
        m_uploads.insert(key, Upload{session, QString(), extension, bytes});
    }
    const auto release = [&] {
        QMutexLocker locker(&m_lock);
        m_uploads.remove(key);
    };
    const QString name = UploadStoredName(QDateTime::currentDateTime(), extension);
    QFile file(QDir(folder).filePath(name));
    // A new file only: an existing one is never taken over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("文件无法保存: %1").arg(file.errorString());
        release();
        return {};
    }
    file.close();
    *path = file.fileName();
    QMutexLocker locker(&m_lock);
    // Both steps happen under one lock, so that no other request counts this upload twice or
    // misses it.
    m_uploads.remove(key);
    m_uploads.insert(name, Upload{session, *path, extension, bytes});
    return name;
}

QString PendingUploads::PathOf(quint64 session, const QString &storedName) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_uploads.constFind(storedName);
    return found != m_uploads.cend() && found->session == session ? found->path : QString();
}

void PendingUploads::Remove(const QString &storedName)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_uploads.find(storedName);
    if (found == m_uploads.end())
        return;
    QFile::remove(found->path);
    m_uploads.erase(found);
}

QString PendingUploads::Take(quint64 session, const QString &storedName)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_uploads.find(storedName);
    if (found == m_uploads.end() || found->session != session)
        return {};
    // Copied before the erase, which destroys the entry that found points to.
    const QString path = found->path;
    m_uploads.erase(found);
    return path;
}

void PendingUploads::EndSession(quint64 session)
{
    QMutexLocker locker(&m_lock);
    m_owners.remove(session);
    for (auto it = m_uploads.begin(); it != m_uploads.end();) {
        if (it->session == session) {
            QFile::remove(it->path);
            // erase returns the entry after the removed one, so the iterator is advanced by hand
            // only in the other branch.
            it = m_uploads.erase(it);
        } else {
            ++it;
        }
    }
}

void RemoveLeftoverUploads(const QString &folder, std::chrono::seconds age)
{
    // With an age of 3600 seconds, a run at 11:00 removes what was last written at 10:00 or
    // earlier and leaves the younger files.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-age.count());
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (IsUploadStoredName(file.fileName()) && file.lastModified() <= before)
            QFile::remove(file.filePath());
}
