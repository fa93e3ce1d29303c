/*
 * Talks to the shell through its pipes: run() writes a batch followed by a command that prints a
 * numbered marker, then collects output until that marker shows up.
 */
#include "tests/common/SqliteHolder.h"

#include <QStandardPaths>

namespace {

// The longest a batch may take; a batch waiting for a lock waits at most the shell's timeout.
constexpr int kAnswerMs = 60000;

} // namespace

SqliteHolder::SqliteHolder(const QString &databaseFile)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {databaseFile});
    if (m_process.waitForStarted())
        run(QStringLiteral(".timeout 20000"));
}

SqliteHolder::~SqliteHolder()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its input lets the shell run what it was already sent and exit by itself; kill() is
    // only for one that does not.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kAnswerMs))
        m_process.kill();
    m_process.waitForFinished();
}

QString SqliteHolder::run(const QString &statements)
{
    if (!isRunning())
        return QStringLiteral("<no answer>");
    // The pipe stays open between batches, so only the marker shows where an answer ends.
    const QByteArray marker = "--batch-" + QByteArray::number(++m_batch) + "-done--";
    m_process.write(statements.toUtf8() + "\n.print " + marker + "\n");
    QByteArray output;
    while (!output.contains(marker)) {
        if (!m_process.waitForReadyRead(kAnswerMs))
            return QStringLiteral("<no answer>");
        output += m_process.readAll();
    }
    return QString::fromUtf8(output.left(output.indexOf(marker))).trimmed();
}
