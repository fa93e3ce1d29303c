// Password guesses slowed, on the server's default delay and on a clock of the test's own: the
// waits grow after the free failures; a thousand guesses from one address take at least a minute
// even when the guesser sends them all at once; the right user at an address of his own logs in at
// once while a name is guessed elsewhere; a guessing address waits for the name's turn; the log
// is told once per address; old failures are forgotten.
#include "server/core/LoginGuessLimit.h"
#include "server/core/ServerOptions.h"

#include <QTest>

namespace {

using Clock = LoginGuessLimit::Clock;
using std::chrono::milliseconds;

const QString kGuesser = QStringLiteral("198.51.100.7");
const QString kAdmin = QStringLiteral("管理员");

// Tries logins from the address as soon as each may be tried, each failing, until count failed;
// returns the time the last one was tried after the first (-1 when one found no turn when due).
milliseconds guessFor(LoginGuessLimit &limit, const QString &peer, const QString &user, int count, Clock::time_point start,
                      int *told = nullptr)
{
    auto now = start;
    for (int i = 0; i < count; ++i) {
        const auto ready = limit.Begin(peer, user, now);
        if (ready > now) {
            now = ready;
            if (limit.Begin(peer, user, now) != now)
                return milliseconds(-1);
        }
        if (limit.Failed(peer, user, now) && told)
            ++*told;
    }
    return std::chrono::duration_cast<milliseconds>(now - start);
}

} // namespace

class TestLoginGuessLimit : public QObject {
    Q_OBJECT

private slots:
    void delaysGrowAfterTheFreeFailures()
    {
        const LoginGuessLimit limit{milliseconds(ServerOptions().loginDelayMs)};
        QCOMPARE(limit.Delay(LoginGuessLimit::kFreeFailures - 1), milliseconds(0));
        for (int failures = LoginGuessLimit::kFreeFailures; failures < LoginGuessLimit::kFreeFailures + 4; ++failures)
            QCOMPARE(limit.Delay(failures + 1), 2 * limit.Delay(failures));
        QCOMPARE(limit.Delay(1000), milliseconds(ServerOptions().loginDelayMs));
    }

    // The server's default, and its shortest setting, make a thousand guesses from one address
    // take over a minute; the log is told once.
    void aThousandGuessesTakeAMinute_data()
    {
        QTest::addColumn<int>("longestMs");
        QTest::newRow("default") << ServerOptions().loginDelayMs;
        QTest::newRow("shortest setting") << ServerOptions::kShortestLoginDelayMs;
    }
    void aThousandGuessesTakeAMinute()
    {
        QFETCH(int, longestMs);
        LoginGuessLimit limit{milliseconds(longestMs)};
        int told = 0;
        const milliseconds taken = guessFor(limit, kGuesser, kAdmin, 1000, Clock::now(), &told);
        QVERIFY2(taken >= std::chrono::minutes(1), qPrintable(QString::number(taken.count())));
        QCOMPARE(told, 1);
    }

    // While an address guesses the name, the right user at an address that never failed is not
    // held; another address that failed once waits for the name's turn.
    void theRightUserElsewhereIsNotHeld()
    {
        LoginGuessLimit limit{milliseconds(4000)};
        const auto start = Clock::now();
        const auto now = start + guessFor(limit, kGuesser, kAdmin, 20, start);
        QVERIFY(limit.Begin(QStringLiteral("192.0.2.1"), kAdmin, now) == now);
        QVERIFY(limit.Begin(kGuesser, QStringLiteral("clerk"), now) > now);
        const QString other = QStringLiteral("203.0.113.5");
        limit.Failed(other, QStringLiteral("clerk"), now);
        QVERIFY(limit.Begin(other, kAdmin, now) > now);
        QVERIFY(limit.Begin(other, QStringLiteral("clerk"), now) == now);
    }

    // A quarter of an hour after its last failure an address starts afresh.
    void failuresAreForgotten()
    {
        LoginGuessLimit limit{milliseconds(4000)};
        const auto start = Clock::now();
        guessFor(limit, kGuesser, kAdmin, 10, start);
        const auto later = start + std::chrono::minutes(16);
        QVERIFY(limit.Begin(kGuesser, kAdmin, later) == later);
        int told = 0;
        guessFor(limit, kGuesser, kAdmin, LoginGuessLimit::kFreeFailures, later, &told);
        QCOMPARE(told, 1);
    }
};

QTEST_GUILESS_MAIN(TestLoginGuessLimit)
#include "tst_loginguesslimit.moc"
