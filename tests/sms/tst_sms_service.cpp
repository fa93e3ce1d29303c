// lumo-sms as a service: the start of the data service (the server's and the client's one road),
// one copy per program folder, the stop on SIGTERM, and its log when the modem is missing.
#include "data/SmsServiceStarter.h"
#include "platform/ChildProcess.h"
#include "sms/core/GsmModem.h"
#include "sms/outbox/SmsServiceLock.h"
#include "tests/sms/FakeModem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/db/AdoConnection.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

using smstest::FakeModem;

Q_DECLARE_METATYPE(platform::ChildLifetime)

namespace {

QString programFolder()
{
    return qEnvironmentVariable("LUMO_BIN_DIR");
}

// A value of /proc/PID/status ("SigBlk", "PPid"), or empty.
QByteArray statusField(qint64 pid, const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

// What the process's descriptors point at.
QStringList descriptorTargets(qint64 pid)
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
        targets << QFileInfo(fds.filePath(fd)).symLinkTarget();
    return targets;
}

bool processExists(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

void queue(const QString &home, const QString &number, const QString &text)
{
    adodb::AdoConnection db;
    db.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + home + QStringLiteral("/Assist/SMS/Data.mdb"));
    db.executeBound(QStringLiteral("insert into OutBox(Mbno,Msg,Report) values(%1,%2,0)")
                        .arg(db.driver()->placeholder(1), db.driver()->placeholder(2)),
                    {number, text});
}

// SIGTERM blocked in this thread while it lives, as in the server's workers.
class TermBlocked {
public:
    TermBlocked()
    {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        sigaddset(&term, SIGINT);
        pthread_sigmask(SIG_BLOCK, &term, &m_before);
    }
    ~TermBlocked() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }

private:
    sigset_t m_before;
};

} // namespace

class TestSmsService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(programFolder() + QStringLiteral("/lumo-sms")).isExecutable());
    }

    // Started from a thread that blocks SIGTERM and holds a descriptor that is not closed on exec:
    // the copy blocks nothing, holds none of ours, serves the folder and ends on SIGTERM. The
    // server's copy is its child; a client's runs on by itself, a child of nobody there.
    void startedCopyStopsOnSigterm_data()
    {
        QTest::addColumn<platform::ChildLifetime>("lifetime");
        QTest::newRow("owned (server)") << platform::ChildLifetime::Owned;
        QTest::newRow("detached (client)") << platform::ChildLifetime::Detached;
    }
    void startedCopyStopsOnSigterm()
    {
        QFETCH(platform::ChildLifetime, lifetime);
        QTemporaryDir home;
        QFile leaked(home.filePath(QStringLiteral("held-by-the-starter")));
        QVERIFY(leaked.open(QIODevice::WriteOnly)); // Qt opens with O_CLOEXEC: take a plain copy
        const int plainFd = ::dup(leaked.handle());
        QVERIFY(plainFd >= 0);

        SmsServiceStarter starter(lifetime);
        starter.SetControl({{}, {}, programFolder()});
        {
            TermBlocked blocked;
            QString error;
            QVERIFY2(starter.EnsureRunning(home.path(), &error), qPrintable(error));
        }
        ::close(plainFd);
        const qint64 pid = starter.StartedProcess(home.path());
        QVERIFY(pid > 0);
        QTRY_COMPARE_WITH_TIMEOUT(SmsServiceOf(home.path()), pid, 30000);
        const bool child = statusField(pid, "PPid") == QByteArray::number(qint64(::getpid()));
        QCOMPARE(child, lifetime == platform::ChildLifetime::Owned);
        QCOMPARE(statusField(pid, "SigBlk"), QByteArray("0000000000000000"));
        QCOMPARE(statusField(pid, "SigIgn"), QByteArray("0000000000000000"));
        const QStringList targets = descriptorTargets(pid);
        QVERIFY2(!targets.contains(leaked.fileName()), qPrintable(targets.join(u' ')));
        QCOMPARE(targets.value(0), QStringLiteral("/dev/null"));

        ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!starter.StartedProcess(home.path()), 30000);
        QCOMPARE(SmsServiceOf(home.path()), 0);
        // Ended: the next send starts a new copy.
        QVERIFY(starter.EnsureRunning(home.path()));
        QTRY_VERIFY_WITH_TIMEOUT(SmsServiceOf(home.path()) != 0, 30000);
        const qint64 again = SmsServiceOf(home.path());
        QVERIFY(again != pid);
        ::kill(pid_t(again), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!starter.StartedProcess(home.path()), 30000);
    }

    // "Running" means a copy that serves this folder: a copy of another folder does not count,
    // and a folder served already gets no second one.
    void oneCopyPerFolder()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        SmsServiceStarter starter(platform::ChildLifetime::Owned);
        starter.SetControl({{}, {}, programFolder()});
        QVERIFY(starter.EnsureRunning(first.path()));
        QTRY_VERIFY_WITH_TIMEOUT(SmsServiceOf(first.path()) != 0, 30000);
        QVERIFY(starter.EnsureRunning(second.path()));
        QTRY_VERIFY_WITH_TIMEOUT(SmsServiceOf(second.path()) != 0, 30000);
        QVERIFY(SmsServiceOf(first.path()) != SmsServiceOf(second.path()));

        // Served already (by the copy started here, or by another): nothing more is started.
        const qint64 serving = SmsServiceOf(first.path());
        SmsServiceStarter other(platform::ChildLifetime::Owned);
        other.SetControl({{}, {}, programFolder()});
        QVERIFY(other.EnsureRunning(first.path()));
        QCOMPARE(other.StartedProcess(first.path()), 0);
        QVERIFY(starter.EnsureRunning(first.path()));
        QCOMPARE(SmsServiceOf(first.path()), serving);

        // A second copy started by hand refuses the folder and says who serves it.
        QProcess secondCopy;
        secondCopy.start(programFolder() + QStringLiteral("/lumo-sms"), {QStringLiteral("--home"), first.path()});
        QVERIFY(secondCopy.waitForFinished(30000));
        QCOMPARE(secondCopy.exitCode(), 1);
        QVERIFY2(secondCopy.readAllStandardError().contains(QByteArray::number(serving)), "names the serving process");

        const qint64 firstPid = starter.StartedProcess(first.path());
        const qint64 secondPid = starter.StartedProcess(second.path());
        starter.StopStarted();
        QVERIFY(!processExists(firstPid));
        QVERIFY(!processExists(secondPid));
        QCOMPARE(SmsServiceOf(first.path()), 0);
        QCOMPARE(SmsServiceOf(second.path()), 0);
    }

    // Without a modem on the port the service says which device failed, once, however many
    // passes fail; a modem that appears sends the queue, and a failure after that is told again.
    void missingModemIsLoggedOncePerChange()
    {
        const QString socatPath = QStandardPaths::findExecutable(QStringLiteral("socat"));
        QVERIFY2(!socatPath.isEmpty(), "socat is installed by scripts/install-deps.sh");
        QTemporaryDir home;
        const QString device = home.filePath(QStringLiteral("app"));
        QCOMPARE(QProcess::execute(programFolder() + QStringLiteral("/lumo-sms"),
                                   {QStringLiteral("--home"), home.path(), QStringLiteral("--create-outbox")}),
                 0);
        queue(home.path(), QStringLiteral("13800000001"), QStringLiteral("一"));

        QProcess sms;
        sms.start(programFolder() + QStringLiteral("/lumo-sms"),
                  {QStringLiteral("--home"), home.path(), QStringLiteral("--port"), device, QStringLiteral("--poll"),
                   QStringLiteral("100")});
        QVERIFY(sms.waitForStarted());
        QByteArray log;
        const QByteArray failure = QStringLiteral("lumo-sms: 串口%1无法打开: ").arg(device).toUtf8();
        QVERIFY(QTest::qWaitFor([&] { log += sms.readAllStandardError(); return log.contains(failure); }, 30000));

        QProcess socat;
        socat.start(socatPath, {QStringLiteral("pty,raw,echo=0,link=") + home.filePath(QStringLiteral("modem")),
                                QStringLiteral("pty,raw,echo=0,link=") + device});
        QVERIFY(socat.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.filePath(QStringLiteral("modem"))) && QFileInfo::exists(device),
                                 30000);
        FakeModem modem;
        QVERIFY(modem.open(home.filePath(QStringLiteral("modem"))));
        QTRY_COMPARE_WITH_TIMEOUT(modem.messages.size(), 1, 30000);
        QByteArray sent;
        QVERIFY(QTest::qWaitFor([&] { sent += sms.readAllStandardOutput(); return sent.contains("1 sent"); }, 30000));
        log += sms.readAllStandardError();
        QCOMPARE(log.count(failure), 1);

        socat.terminate();
        QVERIFY(socat.waitForFinished(30000));
        queue(home.path(), QStringLiteral("13800000002"), QStringLiteral("二"));
        QVERIFY(QTest::qWaitFor([&] { log += sms.readAllStandardError(); return log.count(failure) == 2; }, 30000));

        sms.terminate();
        QVERIFY(sms.waitForFinished(30000));
        QCOMPARE(sms.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sms.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSmsService)
#include "tst_sms_service.moc"
