#include "data/AttachmentChanges.h"

#include "data/AttachmentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// Replaces an existing file in one step.
bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

AttachmentChanges::~AttachmentChanges()
{
    if (!m_done)
        Rollback();
}

bool AttachmentChanges::AddUpload(const QString &storedName)
{
    if (!IsPlainFileName(storedName))
        return false;
    const QString upload = ProgramFolderFile(QStringLiteral("Temporary"), storedName);
    const QString target = ProgramFolderFile(QStringLiteral("UserData"), storedName);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    if (!QFileInfo::exists(target)) {
        if (!CopyFileOver(upload, target))
            return false;
        m_created.append(target);
    } else {
        QTemporaryFile staging(folder + QStringLiteral("/.saving.XXXXXX"));
        if (!staging.open())
            return false;
        staging.close();
        if (!CopyFileOver(upload, staging.fileName()))
            return false;
        staging.setAutoRemove(false);
        m_staged.append({staging.fileName(), target});
    }
    if (!m_uploads.contains(upload))
        m_uploads.append(upload);
    return true;
}

void AttachmentChanges::RemoveStored(const QString &storedName)
{
    if (IsPlainFileName(storedName))
        m_removals.append(ProgramFolderFile(QStringLiteral("UserData"), storedName));
}

void AttachmentChanges::Commit()
{
    m_done = true;
    // A file that this save put in place is never removed as a replaced one.
    QList<QString> placed = m_created;
    for (const Staged &staged : std::as_const(m_staged)) {
        if (!renameOver(staged.staging, staged.target))
            QFile::remove(staged.staging);
        placed.append(staged.target);
    }
    for (const QString &path : std::as_const(m_removals))
        if (!placed.contains(path))
            QFile::remove(path);
    for (const QString &path : std::as_const(m_uploads))
        QFile::remove(path);
    m_created.clear();
    m_staged.clear();
    m_removals.clear();
    m_uploads.clear();
}

void AttachmentChanges::Rollback()
{
    m_done = true;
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
    m_staged += other.m_staged;
    m_removals += other.m_removals;
    for (const QString &path : std::as_const(other.m_uploads))
        if (!m_uploads.contains(path))
            m_uploads.append(path);
    other.m_created.clear();
    other.m_staged.clear();
    other.m_removals.clear();
    other.m_uploads.clear();
    other.m_done = true;
}
