// The order in which the server's workers take requests: a user's share, the workers kept for
// logins and for users that run nothing yet, requests of no live session one at a time per address
// with the addresses in turn, holds without a worker, the queues' bounds, and what a stop drops.
#include "server/core/RequestScheduler.h"

#include <QTest>

#include <thread>

namespace {

using Scheduler = RequestScheduler<int>;
using Ticket = Scheduler::Ticket;
using Clock = Scheduler::Clock;

Ticket userTicket(const QString &user)
{
    Ticket ticket;
    ticket.peer = QStringLiteral("192.0.2.1");
    ticket.user = user;
    return ticket;
}

Ticket outsideTicket(const QString &peer, Clock::time_point notBefore = {})
{
    Ticket ticket;
    ticket.peer = peer;
    ticket.oneAtATime = true;
    ticket.notBefore = notBefore;
    return ticket;
}

bool add(Scheduler &scheduler, const Ticket &ticket, int item)
{
    return scheduler.Add(ticket, item) == Scheduler::Admission::Queued;
}

// Every request that may run now, taken in turn (each counts as running).
QList<Scheduler::Taken> takeRunnable(Scheduler &scheduler, Clock::time_point now = Clock::now())
{
    QList<Scheduler::Taken> taken;
    while (std::optional<Scheduler::Taken> next = scheduler.TryTake(now))
        taken << std::move(*next);
    return taken;
}

QList<int> itemsOf(const QList<Scheduler::Taken> &taken)
{
    QList<int> items;
    for (const Scheduler::Taken &one : taken)
        items << one.item;
    return items;
}

} // namespace

class TestRequestScheduler : public QObject {
    Q_OBJECT

private slots:
    // Eight workers, a share of four: two users with many requests take turns and run three each
    // (one worker stays for logins, one for a user that runs nothing yet), a third user runs one; a
    // fourth user waits, and a login still finds the last worker.
    void twoUsersLeaveALoginAndAThirdUserTheirWorkers()
    {
        Scheduler scheduler(8, 4, 16, 16);
        for (int i = 0; i < 8; ++i) {
            QVERIFY(add(scheduler, userTicket(QStringLiteral("a")), 100 + i));
            QVERIFY(add(scheduler, userTicket(QStringLiteral("b")), 200 + i));
        }
        QCOMPARE(itemsOf(takeRunnable(scheduler)), (QList<int>{100, 200, 101, 201, 102, 202}));
        QVERIFY(add(scheduler, userTicket(QStringLiteral("c")), 300));
        QVERIFY(add(scheduler, userTicket(QStringLiteral("d")), 400));
        QCOMPARE(itemsOf(takeRunnable(scheduler)), QList<int>{300});
        QVERIFY(add(scheduler, outsideTicket(QStringLiteral("198.51.100.1")), 1));
        QCOMPARE(itemsOf(takeRunnable(scheduler)), QList<int>{1});
        QCOMPARE(scheduler.WaitingOf(QStringLiteral("d")), 1);
        // When a's request ends, the worker goes to d, which runs nothing: the fewest first.
        scheduler.Done(userTicket(QStringLiteral("a")));
        scheduler.Done(outsideTicket(QStringLiteral("198.51.100.1")));
        QCOMPARE(itemsOf(takeRunnable(scheduler)), QList<int>{400});
    }

    // With few workers none are kept: one or two run the users' requests as their shares allow;
    // four keep one for logins and one more for users that run nothing yet.
    void smallServers_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("share");
        QTest::addColumn<int>("running"); // of two users with many requests each
        QTest::newRow("1") << 1 << 1 << 1;
        QTest::newRow("2") << 2 << 1 << 2;
        QTest::newRow("4") << 4 << 2 << 2;
    }
    void smallServers()
    {
        QFETCH(int, workers);
        QFETCH(int, share);
        QFETCH(int, running);
        Scheduler scheduler(workers, share, 16, 16);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(add(scheduler, userTicket(QStringLiteral("a")), i));
            QVERIFY(add(scheduler, userTicket(QStringLiteral("b")), 10 + i));
        }
        QCOMPARE(takeRunnable(scheduler).size(), running);
    }

    // Requests of no live session: one at a time per address, the addresses in turn, at most half
    // of the workers; requests outside a user's work of a live session (keep-alive) at once.
    void outsideSessionsOneAtATimePerAddress()
    {
        Scheduler scheduler(8, 4, 16, 16);
        const QString flood = QStringLiteral("198.51.100.7");
        for (int i = 0; i < 6; ++i)
            QVERIFY(add(scheduler, outsideTicket(flood), i));
        QVERIFY(add(scheduler, outsideTicket(QStringLiteral("192.0.2.9")), 50));
        Ticket keepAlive;
        keepAlive.peer = flood;
        QVERIFY(add(scheduler, keepAlive, 60));
        QCOMPARE(itemsOf(takeRunnable(scheduler)), (QList<int>{60, 50, 0}));
        scheduler.Done(outsideTicket(flood));
        QCOMPARE(itemsOf(takeRunnable(scheduler)), QList<int>{1});
        // Sixteen addresses at once run on half of the workers.
        Scheduler many(8, 4, 16, 16);
        for (int i = 0; i < 16; ++i)
            QVERIFY(add(many, outsideTicket(QStringLiteral("203.0.113.%1").arg(i)), i));
        QCOMPARE(takeRunnable(many).size(), 4);
    }

    // A request held until a time waits without a worker, first of its address; the others of
    // that address wait behind it, other addresses do not. Once finished, holds no longer count.
    void heldRequestsWaitWithoutAWorker()
    {
        Scheduler scheduler(2, 1, 16, 16);
        const QString guesser = QStringLiteral("198.51.100.7");
        const auto now = Clock::now();
        QVERIFY(add(scheduler, outsideTicket(guesser), 1));
        QVERIFY(add(scheduler, outsideTicket(guesser), 2));
        std::optional<Scheduler::Taken> first = scheduler.TryTake(now);
        QVERIFY(first);
        Ticket held = first->ticket;
        held.notBefore = now + std::chrono::seconds(5);
        scheduler.Hold(held, first->item);
        QVERIFY(add(scheduler, outsideTicket(QStringLiteral("192.0.2.9")), 3));
        QCOMPARE(itemsOf(takeRunnable(scheduler, now)), QList<int>{3});
        scheduler.Done(outsideTicket(QStringLiteral("192.0.2.9")));
        Clock::time_point due;
        QVERIFY(!scheduler.TryTake(now, &due));
        QVERIFY(due == held.notBefore);
        QCOMPARE(itemsOf(takeRunnable(scheduler, now + std::chrono::seconds(6))), QList<int>{1});
        scheduler.Done(held);
        scheduler.Finish();
        QCOMPARE(itemsOf(takeRunnable(scheduler, now)), QList<int>{2});
    }

    // A user's queue beyond its share and an address's queue of requests of no live session are
    // bounded; the item of a refused request stays the caller's. A queue of none refuses only what
    // is beyond the share.
    void queuesAreBounded()
    {
        // Four within the share, and two beyond it.
        Scheduler scheduler(8, 4, 2, 3);
        for (int i = 0; i < 6; ++i)
            QVERIFY(add(scheduler, userTicket(QStringLiteral("a")), i));
        int refused = 7;
        QCOMPARE(scheduler.Add(userTicket(QStringLiteral("a")), refused), Scheduler::Admission::UserQueueFull);
        QCOMPARE(refused, 7);
        for (int i = 0; i < 3; ++i)
            QVERIFY(add(scheduler, outsideTicket(QStringLiteral("198.51.100.7")), i));
        QCOMPARE(scheduler.Add(outsideTicket(QStringLiteral("198.51.100.7")), refused),
                 Scheduler::Admission::PeerQueueFull);
        QVERIFY(scheduler.WaitingByPeer() == (std::map<QString, int>{{QStringLiteral("198.51.100.7"), 3}}));
        QVERIFY(scheduler.EvictWaiting(QStringLiteral("198.51.100.7")) == std::optional<int>(0));
        QVERIFY(!scheduler.EvictWaiting(QStringLiteral("192.0.2.1")));
        Scheduler noQueue(2, 1, 0, 16);
        QVERIFY(add(noQueue, userTicket(QStringLiteral("a")), 1));
        QCOMPARE(noQueue.Add(userTicket(QStringLiteral("a")), refused), Scheduler::Admission::UserQueueFull);
        QVERIFY(noQueue.TryTake(Clock::now()));
        QCOMPARE(noQueue.Add(userTicket(QStringLiteral("a")), refused), Scheduler::Admission::UserQueueFull);
    }

    // A stop: Take returns what waits once finished, and none after everything waiting is dropped;
    // a worker blocked in Take is released.
    void stopReleasesTheWorkers()
    {
        Scheduler scheduler(2, 1, 16, 16);
        QVERIFY(add(scheduler, userTicket(QStringLiteral("a")), 1));
        QVERIFY(add(scheduler, userTicket(QStringLiteral("a")), 2));
        std::optional<Scheduler::Taken> running = scheduler.Take();
        QVERIFY(running);
        std::optional<Scheduler::Taken> next{Scheduler::Taken{}};
        std::thread worker([&] { next = scheduler.Take(); });
        scheduler.Finish();
        QVERIFY(scheduler.DropAll() == std::vector<int>{2});
        worker.join();
        QVERIFY(!next);
    }
};

QTEST_GUILESS_MAIN(TestRequestScheduler)
#include "tst_requestscheduler.moc"
