// How long lumo-server takes to stop on SIGTERM, and what it reports: idle (also after a text
// message started the modem service lumo-sms); while a client runs a
// statement without end (the default stop wait); and with a short stop wait while a statement of
// a little longer than the wait runs. Prints, per case, the time from the signal to the process's
// end, the exit status, and for the cases with a statement the time from the server's "cancelled"
// log line to the log line of the cancelled request (the time the cancel takes to land), and the
// request's status (0 when the cancel landed, 1 when the statement ran to its end).
//
//   bench_server_stop [--server PATH] [--connect "CONNECTION"] [--stop-wait S] [--short-wait S]
//
// Without --connect the server runs on a new SQLite system database in a temporary folder; with
// it, --init first creates the system database named by the string (a new Initial Catalog on
// PostgreSQL).
#include "tests/net/FrameFuzzer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>

namespace {

struct Outcome {
    qint64 stopMs = -1;     // signal to the end of the process
    qint64 loggedMs = -1;   // "stopping" log line to the last one ("stopped ...")
    int exitStatus = -1;    // -1: killed or crashed
    qint64 cancelMs = -1;   // "cancelled" log line to the request's log line
    int requestStatus = -1; // the request's status in the log
};

// The time of a log line ("yyyy-MM-dd HH:mm:ss.zzz ...") holding the text; invalid when none.
QDateTime lineTime(const QString &log, const QString &text)
{
    for (const QString &line : log.split(u'\n'))
        if (line.contains(text))
            return QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return {};
}

class Server {
public:
    Server(const QString &program, const QString &connection, const QString &home)
        : m_program(program), m_connection(connection), m_home(home)
    {
    }

    bool start(int stopWaitSeconds)
    {
        m_log = m_home + QStringLiteral("/server.log");
        QFile::remove(m_log);
        m_process.setStandardErrorFile(m_log);
        QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--connect"),
                              m_connection, QStringLiteral("--home"), m_home};
        if (stopWaitSeconds >= 0)
            arguments << QStringLiteral("--stop-wait") << QString::number(stopWaitSeconds);
        m_process.start(m_program, arguments);
        static const QRegularExpression listening(QStringLiteral("listening on .*:(\\d+)"));
        QByteArray out;
        m_port = 0;
        while (m_port == 0 && m_process.waitForReadyRead(30000)) {
            out += m_process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(out));
            if (match.hasMatch())
                m_port = match.captured(1).toUShort();
        }
        return m_port != 0;
    }

    quint16 port() const { return m_port; }

    QString log() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Waits until the log holds the text (the request is running), up to a minute.
    bool waitForLog(const QString &text)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            if (log().contains(text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    Outcome stop()
    {
        Outcome outcome;
        QElapsedTimer timer;
        timer.start();
        m_process.terminate();
        if (!m_process.waitForFinished(120000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        outcome.stopMs = timer.elapsed();
        if (m_process.exitStatus() == QProcess::NormalExit)
            outcome.exitStatus = m_process.exitCode();
        const QString text = log();
        const QDateTime stopping = lineTime(text, QStringLiteral("stopping on signal"));
        const QDateTime stopped = lineTime(text, QStringLiteral(" stopped"));
        if (stopping.isValid() && stopped.isValid())
            outcome.loggedMs = stopping.msecsTo(stopped);
        return outcome;
    }

private:
    QString m_program;
    QString m_connection;
    QString m_home;
    QString m_log;
    QProcess m_process;
    quint16 m_port = 0;
};

// A query that runs about the time on the engine: a sleep on PostgreSQL; a count on SQLite,
// measured once and scaled; without end when seconds is 0.
QString slowQuery(bool postgres, double seconds, quint16 port, int token)
{
    if (postgres)
        return QStringLiteral("select %1 as slept from pg_sleep(%1)").arg(seconds > 0 ? seconds : 100000);
    const auto count = [](qint64 rows) {
        return rows > 0 ? QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x < %1) "
                                         "select count(*) from c").arg(rows)
                        : QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) "
                                         "select count(*) from c");
    };
    if (seconds <= 0)
        return count(0);
    constexpr qint64 kProbeRows = 1000000;
    CSendData probe;
    probe.Command = REQ_QUERY;
    probe.Token = token;
    probe.Sql = count(kProbeRows);
    QElapsedTimer timer;
    timer.start();
    fuzz::ExchangeBytes(port, fuzz::RequestFrame(probe), 120000);
    return count(qint64(double(kProbeRows) * seconds * 1000 / double(qMax<qint64>(timer.elapsed(), 1))));
}

// Stops the server while a query of the given length runs (0: without end).
Outcome stopDuringQuery(Server &server, bool postgres, double seconds)
{
    const int token = fuzz::AdminToken(server.port());
    CSendData query;
    query.Command = REQ_QUERY;
    query.Token = token;
    query.Sql = slowQuery(postgres, seconds, server.port(), token);
    std::thread client([&] { fuzz::ExchangeBytes(server.port(), fuzz::RequestFrame(query), 300000); });
    // The request runs once the login's line is in and a moment has passed; its own line comes
    // at its end.
    server.waitForLog(QStringLiteral("code=1 "));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Outcome outcome = server.stop();
    client.join();
    const QString log = server.log();
    const QDateTime cancelled = lineTime(log, QStringLiteral("their statements are cancelled"));
    static const QRegularExpression requestLine(QStringLiteral("code=%1 user=\\S+ status=(\\d+)").arg(int(REQ_QUERY)));
    QDateTime answered;
    for (const QString &line : log.split(u'\n')) {
        const auto match = requestLine.match(line);
        if (match.hasMatch()) {
            outcome.requestStatus = match.captured(1).toInt();
            answered = QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        }
    }
    if (cancelled.isValid() && answered.isValid())
        outcome.cancelMs = cancelled.msecsTo(answered);
    return outcome;
}

void print(const char *name, const Outcome &outcome)
{
    std::printf("%-36s stop %6lld ms (logged %6lld ms)  exit %2d  cancel landed after %5lld ms  request "
                "status %2d\n",
                name, outcome.stopMs, outcome.loggedMs, outcome.exitStatus, outcome.cancelMs, outcome.requestStatus);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo-server");
    QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=stop.dvi");
    int stopWait = 10;
    int shortWait = 2;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--server") && hasValue) {
            program = args[++i];
        } else if (args[i] == QLatin1String("--connect") && hasValue) {
            connection = args[++i];
        } else if (args[i] == QLatin1String("--stop-wait") && hasValue) {
            stopWait = args[++i].toInt();
        } else if (args[i] == QLatin1String("--short-wait") && hasValue) {
            shortWait = args[++i].toInt();
        } else {
            std::fprintf(stderr, "usage: bench_server_stop [--server PATH] [--connect \"CONNECTION\"] "
                                 "[--stop-wait S] [--short-wait S]\n");
            return 2;
        }
    }
    const bool postgres = connection.contains(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive);
    QTemporaryDir home;
    QProcess init;
    init.setProcessChannelMode(QProcess::ForwardedChannels);
    init.start(program, {QStringLiteral("--init"), QStringLiteral("--connect"), connection, QStringLiteral("--home"),
                         home.path()});
    if (!init.waitForFinished(120000) || init.exitCode() != 0) {
        std::fprintf(stderr, "cannot create the database with %s\n", qPrintable(program));
        return 2;
    }
    std::printf("%s, stop wait %d s (short: %d s)\n", postgres ? "PostgreSQL" : "SQLite", stopWait, shortWait);

    Server server(program, connection, home.path());
    if (!server.start(stopWait))
        return 2;
    fuzz::AdminToken(server.port());
    print("idle", server.stop());

    // The first text message starts the modem service (without a modem it waits for one).
    if (!server.start(stopWait))
        return 2;
    CSendData sms;
    sms.Command = REQ_SEND_SMS;
    sms.Token = fuzz::AdminToken(server.port());
    sms.CtrlName = QStringLiteral("13800000001");
    sms.TableName = QStringLiteral("bench");
    fuzz::ExchangeBytes(server.port(), fuzz::RequestFrame(sms), 60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    print("idle, modem service started", server.stop());

    if (!server.start(stopWait))
        return 2;
    print("statement without end", stopDuringQuery(server, postgres, 0));

    if (!server.start(shortWait))
        return 2;
    print("short wait, statement of wait+2.5 s", stopDuringQuery(server, postgres, shortWait + 2.5));
    return 0;
}
