#pragma once
// A real lumo-server process on loopback for the network suites: started from the build's program
// folder with any free port, stopped with SIGTERM (the test checks the clean exit).
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <csignal>

class ServerProcess {
public:
    static QString program() { return qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/lumo-server"); }

    // Runs lumo-server with the arguments to its end; the exit code, or -1.
    static int run(const QStringList &arguments, QString *output = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program(), arguments);
        if (!process.waitForFinished(60000))
            return -1;
        if (output)
            *output = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // lumo-server --init: a new system database on the connection string, its files in home;
    // true when it exited with 0.
    static bool init(const QString &connectionString, const QString &home, QString *output = nullptr)
    {
        return run({QStringLiteral("--init"), QStringLiteral("--connect"), connectionString,
                    QStringLiteral("--home"), home},
                   output)
            == 0;
    }

    ~ServerProcess() { stop(); }

    // Sends the server's log lines to the file instead of a pipe: a long run whose test does not
    // read the pipe would fill it, and the server's workers would wait to write. Before start().
    void setLogFile(const QString &path)
    {
        m_logFile = path;
        m_process.setStandardErrorFile(path);
    }

    // Starts the server on 127.0.0.1 with a free port; false (with the output) when it did not come up.
    bool start(const QString &connectionString, const QString &home, const QStringList &extra = {})
    {
        m_port = 0; // a restart listens on another port
        m_failure.clear();
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program(), QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                               QStringLiteral("--connect"), connectionString,
                                               QStringLiteral("--home"), home} + extra);
        if (!m_process.waitForStarted(10000))
            return false;
        static const QRegularExpression listening(QStringLiteral("listening on .*:(\\d+)"));
        QByteArray out;
        for (int i = 0; i < 200 && m_port == 0; ++i) {
            if (!m_process.waitForReadyRead(100) && m_process.state() != QProcess::Running)
                break;
            out += m_process.readAllStandardOutput();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(out));
            if (match.hasMatch())
                m_port = match.captured(1).toUShort();
        }
        if (m_port == 0)
            m_failure = QString::fromUtf8(out + m_process.readAllStandardError()) + log();
        return m_port != 0;
    }

    // Sends SIGTERM and waits up to waitMs; the exit code of a normal exit, else -1 (killed).
    // *elapsedMs receives the time from the signal to the process's end.
    int stop(int waitMs = 15000, qint64 *elapsedMs = nullptr)
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        QElapsedTimer timer;
        timer.start();
        m_process.terminate();
        const bool ended = m_process.waitForFinished(waitMs);
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        if (!ended) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return -1;
        }
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    quint16 port() const { return m_port; }
    // 0 once the server has ended: never a process to signal (see signal()).
    qint64 pid() const { return m_process.processId(); }
    // Sends the signal (SIGSTOP, SIGCONT) to the running server; false, sending nothing, when it
    // is not running. kill() with pid 0 signals the caller's whole process group, which under
    // ctest holds every test of the run and its servers: a SIGCONT there resumes the servers
    // other tests froze, a SIGSTOP freezes the run.
    bool signal(int number)
    {
        const qint64 process = pid();
        return isRunning() && process > 0 && ::kill(pid_t(process), number) == 0;
    }
    QString failure() const { return m_failure; }
    // The log lines written so far (standard error).
    QString log()
    {
        if (!m_logFile.isEmpty()) {
            QFile file(m_logFile);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_failure;
    QString m_log;
    QString m_logFile;
};
