/*
 * Carries the file side of a record save in two phases. AddUpload copies a waiting upload into
 * UserData, directly when the name is free, otherwise into a staging file beside the existing one,
 * while RemoveStored only notes a name. Commit renames the staging files over their targets,
 * deletes files no longer named and drops the uploads used; Rollback deletes the copies instead.
 * Adopt merges the lists of a partial save, and the destructor rolls back whatever reached neither
 * end.
 */
#include "data/AttachmentChanges.h"

#include "data/AttachmentFiles.h"
#include "data/PendingUploads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// Replaces an existing file in one step.
bool renameOver(const QString &from, const QString &to)
{
    // POSIX rename switches the name atomically, but only within one file system, which holds here
    // because a staging file lies in its target's folder.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

AttachmentChanges::~AttachmentChanges()
{
    if (!m_done)
        Rollback();
}

bool AttachmentChanges::AddUpload(const QString &storedName, quint64 session, QString *reason)
{
    auto refuse = [&](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    if (!m_pendingUploads || !IsPlainFileName(storedName))
        return refuse(QStringLiteral("附件%1不是可以保存的文件名").arg(storedName));
    // Another session's upload is as unknown here as one never sent.
    const QString upload = m_pendingUploads->PathOf(session, storedName);
    if (upload.isEmpty())
        return refuse(QStringLiteral("插入的附件已不在服务器上等待保存(%1不是本次登录上传的文件,或者服务器重新启动、"
                                     "登录重新开始后没有保存的附件已被删除),没有保存任何数据,请重新插入附件后再保存")
                          .arg(storedName));
    const QString target = ProgramFolderFile(QStringLiteral("UserData"), storedName);
    const QString folder = QFileInfo(target).absolutePath();
    const QString copyFailed = QStringLiteral("附件%1不能复制到%2").arg(storedName, QDir::toNativeSeparators(folder));
    if (!QDir().mkpath(folder))
        return refuse(copyFailed);
    if (!QFileInfo::exists(target)) {
        if (!CopyFileOver(upload, target))
            return refuse(copyFailed);
        m_created.append(target);
    } else {
        // The existing file must survive a rollback, so the new content waits under a unique name
        // in the same folder. Each early return below lets QTemporaryFile delete it.
        QTemporaryFile staging(folder + QStringLiteral("/.saving.XXXXXX"));
        if (!staging.open())
            return refuse(copyFailed);
        staging.close();
        if (!CopyFileOver(upload, staging.fileName()))
            return refuse(copyFailed);
        // From here the entry in m_staged answers for the file: Commit renames it away or Rollback
        // deletes it.
        staging.setAutoRemove(false);
        m_staged.append({staging.fileName(), target});
    }
    if (!m_uploads.contains(storedName))
        m_uploads.append(storedName);
    return true;
}

bool AttachmentChanges::IsWaitingUpload(const QString &storedName, quint64 session) const
{
    return m_pendingUploads && IsPlainFileName(storedName)
        && !m_pendingUploads->PathOf(session, storedName).isEmpty();
}

void AttachmentChanges::RemoveStored(const QString &storedName)
{
    if (IsPlainFileName(storedName) && !m_removals.contains(storedName))
        m_removals.append(storedName);
}

void AttachmentChanges::Commit(const StillNamed &stillNamed)
{
    // Set first, so that the destructor undoes nothing once committing has begun.
    m_done = true;
    // A file that this save put in place is never removed as a replaced one.
    QList<QString> placed = m_created;
    for (const Staged &staged : std::as_const(m_staged)) {
        if (!renameOver(staged.staging, staged.target))
            QFile::remove(staged.staging);
        placed.append(staged.target);
    }
    for (const QString &storedName : std::as_const(m_removals)) {
        const QString path = ProgramFolderFile(QStringLiteral("UserData"), storedName);
        // The paths compare equal because AddUpload builds its targets with the same
        // ProgramFolderFile call. stillNamed is asked only about files this save did not place.
        if (!placed.contains(path) && !stillNamed(storedName))
            QFile::remove(path);
    }
    for (const QString &storedName : std::as_const(m_uploads))
        m_pendingUploads->Remove(storedName);
    m_created.clear();
    m_staged.clear();
    m_removals.clear();
    m_uploads.clear();
}

void AttachmentChanges::Rollback()
{
    m_done = true;
    // Only copies made by this save are deleted. Files that were there before are still untouched,
    // and the uploads stay waiting for another attempt.
    for (const QString &path : std::as_const(m_created))
        QFile::remove(path);
    for (const Staged &staged : std::as_const(m_staged))
        QFile::remove(staged.staging);
    m_created.clear();
    m_staged.clear();
    m_removals.clear();
    m_uploads.clear();
}

void AttachmentChanges::Adopt(AttachmentChanges &other)
{
    m_created += other.m_created;
    // The order matters: when both objects replace the same target, the adopted staging file is
    // renamed last and wins.
    m_staged += other.m_staged;
    for (const QString &storedName : std::as_const(other.m_removals))
        if (!m_removals.contains(storedName))
            m_removals.append(storedName);
    for (const QString &storedName : std::as_const(other.m_uploads))
        if (!m_uploads.contains(storedName))
            m_uploads.append(storedName);
    other.m_created.clear();
    other.m_staged.clear();
    other.m_removals.clear();
    other.m_uploads.clear();
    other.m_done = true;
}
