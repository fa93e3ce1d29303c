/*
 * The folder lives as long as the object, while LUMO_HOME stays set after it.
 */
#include "tests/common/TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TempHome::TempHome()
{
    qputenv("LUMO_HOME", m_dir.path().toLocal8Bit());
}

QString TempHome::file(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

bool TempHome::copyAssist() const
{
    const QString from = qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/Assist");
    const QString to = file(QStringLiteral("Assist"));
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    bool copied = false;
    while (it.hasNext()) {
        const QString source = it.next();
        // Keeps subfolders: from "<from>/js/a.js" the part "/js/a.js" is put behind the target
        // folder.
        const QString target = to + source.mid(from.size());
        // QFile::copy does not overwrite, so a repeated call needs the old file gone.
        QFile::remove(target);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
        copied = true;
    }
    // Also false when the source folder is missing or holds no files.
    return copied;
}
