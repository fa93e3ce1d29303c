#include "data/PendingUploads.h"

#include "data/AttachmentFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

PendingUploads::PendingUploads(qint64 importLimitBytes) : m_importLimit(importLimitBytes) {}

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
    // The quota is counted and the upload entered under one lock; the file is made after.
    const bool counted = quota.files > 0;
    const QString reserved = QStringLiteral("<reserved>");
    QString key;
    if (counted) {
        QMutexLocker locker(&m_lock);
        int files = 0;
        qint64 held = 0;
        for (const Upload &upload : std::as_const(m_uploads))
            if (upload.session == session && upload.extension == extension) {
                ++files;
                held += upload.bytes;
            }
        if (files + 1 > quota.files || held + bytes > quota.bytes) {
            *overQuota = true;
            return {};
        }
        key = reserved + QString::number(quintptr(&key)) + QString::number(session);
        m_uploads.insert(key, Upload{session, QString(), extension, bytes});
    }
    const auto release = [&] {
        if (!counted)
            return;
        QMutexLocker locker(&m_lock);
        m_uploads.remove(key);
    };
    if (!QDir().mkpath(folder)) {
        release();
        *error = QStringLiteral("文件无法保存: 无法建立文件夹 %1").arg(folder);
        return {};
    }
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
    if (counted)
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
    const QString path = found->path;
    m_uploads.erase(found);
    return path;
}

void PendingUploads::EndSession(quint64 session)
{
    QMutexLocker locker(&m_lock);
    for (auto it = m_uploads.begin(); it != m_uploads.end();) {
        if (it->session == session) {
            QFile::remove(it->path);
            it = m_uploads.erase(it);
        } else {
            ++it;
        }
    }
}

void RemoveLeftoverUploads(const QString &folder, std::chrono::seconds age)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-age.count());
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (IsUploadStoredName(file.fileName()) && file.lastModified() <= before)
            QFile::remove(file.filePath());
}
