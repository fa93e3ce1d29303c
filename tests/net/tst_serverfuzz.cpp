// lumo-server on SQLite under a stream of mutated request frames of every kind: every frame is
// answered or closed within a bound, resident memory stays bounded, and afterwards the server
// still logs in and queries. Seeded and repeatable: LUMO_FUZZ_SEED and LUMO_FUZZ_FRAMES choose
// another run; a failure names the seed and the frame.
#include "tests/net/FrameFuzzer.h"
#include "tests/net/ServerProcess.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr quint64 kDefaultSeed = 47;
constexpr qint64 kDefaultFrames = 20000;
constexpr int kClientThreads = 8;
// Generous for a loaded machine: a frame that hung a worker would never be answered.
constexpr int kReplyBoundMs = 20000;
constexpr long kResidentBoundKb = 300 * 1024;

} // namespace

class TestServerFuzz : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    ServerProcess m_server;

private slots:
    void initTestCase()
    {
        const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
        QVERIFY(ServerProcess::init(connection, m_home.path()));
#ifdef __SANITIZE_ADDRESS__
        // The server inherits this: freed blocks kept for use-after-free checks would otherwise
        // count 256 MB towards its resident memory.
        qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":quarantine_size_mb=16");
#endif
        m_server.setLogFile(m_home.filePath(QStringLiteral("server.log")));
        QVERIFY2(m_server.start(connection, m_home.path(),
                                {QStringLiteral("--threads"), QStringLiteral("4"),
                                 QStringLiteral("--read-timeout"), QStringLiteral("5000"),
                                 QStringLiteral("--max-request"), QString::number(1 << 20),
                                 QStringLiteral("--max-reply-mb"), QStringLiteral("16"),
                                 // Its failed logins are slowed as guesses, the least the setting allows.
                                 QStringLiteral("--login-delay"), QStringLiteral("100")}),
                 qPrintable(m_server.failure()));
    }

    void mutatedFramesOfEveryKind()
    {
        bool ok = false;
        quint64 seed = qEnvironmentVariable("LUMO_FUZZ_SEED").toULongLong(&ok);
        if (!ok)
            seed = kDefaultSeed;
        qint64 frames = qEnvironmentVariable("LUMO_FUZZ_FRAMES").toLongLong(&ok);
        if (!ok || frames <= 0)
            frames = kDefaultFrames;
        const fuzz::FrameMaker maker(seed);
        const fuzz::Figures figures =
            fuzz::Run(maker, m_server.port(), m_server.pid(), frames, kClientThreads, kReplyBoundMs);
        qInfo("seed %llu: %lld frames in %lld ms, %lld replies, %lld closes, %lld unanswered, longest %lld ms "
              "(frame %lld), resident %ld kB before, %ld kB at most, %ld kB after",
              seed, figures.frames, figures.elapsedMs, figures.replies, figures.closes, figures.unanswered,
              figures.longestMs, figures.longestFrame, figures.rssBeforeKb, figures.rssMaxKb,
              figures.rssAfterKb);
        if (!figures.firstProblem.isEmpty())
            qInfo("server log, last lines:\n%s", qPrintable(m_server.log().right(3000)));
        QVERIFY2(figures.firstProblem.isEmpty(), qPrintable(figures.firstProblem));
        QCOMPARE(figures.unanswered, 0);
        QCOMPARE(figures.replies + figures.closes, frames);
        QCOMPARE(figures.frames, frames);
        QVERIFY(figures.longestMs < kReplyBoundMs);
        QVERIFY2(figures.rssMaxKb > 0 && figures.rssMaxKb < kResidentBoundKb,
                 qPrintable(QStringLiteral("seed %1: %2 kB").arg(seed).arg(figures.rssMaxKb)));
        QVERIFY(m_server.isRunning());

        // The server still serves a normal login and query.
        const int token = fuzz::AdminToken(m_server.port());
        QVERIFY(token > 0);
        CSendData query;
        query.Command = REQ_QUERY;
        query.Token = token;
        query.Sql = QStringLiteral("select UserName from UserList where UserName='管理员'");
        const std::unique_ptr<CGetData> reply =
            fuzz::ReplyOf(fuzz::ExchangeBytes(m_server.port(), fuzz::RequestFrame(query), 30000, false).reply);
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_OK));
        QCOMPARE(reply->DataXml.count(QLatin1String("<ROW>")), 1);
    }

    void cleanupTestCase()
    {
        const int exitCode = m_server.stop();
        fuzz::StopModemServices(m_home.path());
        QCOMPARE(exitCode, 0);
    }
};

QTEST_MAIN(TestServerFuzz)
#include "tst_serverfuzz.moc"
