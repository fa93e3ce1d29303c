/*
 * Checks the window-message layer: numbers registered by name, direct sends, queued posts, release
 * of payloads and a send from a worker thread. The receiver answers with the sum of both
 * parameters, so the value returned shows whether its handler ran. Receivers are local to a test,
 * so their counts start at zero.
 */
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Answers every registered message with wParam + lParam, and records the thread it ran on.
class Receiver : public QObject {
public:
    UINT handled = 0;
    QThread *ranOn = nullptr;
    int count = 0;

protected:
    bool event(QEvent *e) override
    {
        if (auto *m = platform::asWindowMessage(e)) {
            handled = m->message();
            ranOn = QThread::currentThread();
            ++count;
            // The answer travels back inside the event: parameters 40 and 2 leave 42 here, which
            // SendMessage then returns.
            m->result = LRESULT(m->wParam) + m->lParam;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void sameNameSameNumber()
    {
        const UINT a = RegisterWindowMessage(QStringLiteral("WM_TEST_A"));
        const UINT b = RegisterWindowMessage(QStringLiteral("WM_TEST_B"));
        QVERIFY(a >= 0xC000 && a <= 0xFFFF);
        QVERIFY(b >= 0xC000 && b <= 0xFFFF);
        QVERIFY(a != b);
        QCOMPARE(RegisterWindowMessage(QStringLiteral("WM_TEST_A")), a);
        QCOMPARE(RegisteredMessageName(b), QStringLiteral("WM_TEST_B"));
        QCOMPARE(RegisteredMessageName(1234), QString());
    }

    void sendReturnsHandlerResult()
    {
        Receiver r;
        const UINT msg = RegisterWindowMessage(QStringLiteral("WM_TEST_SEND"));
        QCOMPARE(SendMessage(&r, msg, 40, 2), LRESULT(42));
        QCOMPARE(r.handled, msg);
        QCOMPARE(SendMessage(nullptr, msg, 1, 1), LRESULT(0));
        // The receiver would have answered 2, so 0 shows that a number just below the registered
        // range does not reach it.
        QCOMPARE(SendMessage(&r, 0xC000 - 1, 1, 1), LRESULT(0)); // never registered
    }

    void postIsQueued()
    {
        Receiver r;
        const UINT msg = RegisterWindowMessage(QStringLiteral("WM_TEST_POST"));
        QVERIFY(PostMessage(&r, msg, 1, 2));
        QCOMPARE(r.count, 0);
        QCoreApplication::sendPostedEvents(&r);
        QCOMPARE(r.count, 1);
        QVERIFY(!PostMessage(nullptr, msg));
    }

    // A posted heap payload is freed by its receiver when read, and by the message itself when
    // the receiver went first (or the message could not be posted).
    void postedPayloadNeverLeaks()
    {
        const UINT msg = RegisterWindowMessage(QStringLiteral("WM_TEST_PAYLOAD"));
        int freedUnread = 0;
        auto *gone = new Receiver;
        QVERIFY(PostMessage(gone, msg, 0, 0, [&] { ++freedUnread; }));
        // Destroying a QObject discards its pending events, and discarding this message runs the
        // callback, which brings the count to 1.
        delete gone;
        QCOMPARE(freedUnread, 1);

        Receiver reader;
        QVERIFY(PostMessage(&reader, msg, 0, 0, [&] { ++freedUnread; }));
        QCoreApplication::sendPostedEvents(&reader);
        QCOMPARE(reader.count, 1);
        QCOMPARE(freedUnread, 1);

        // A refused post has already run the callback when it returns false, so the caller must
        // not free the payload again.
        QVERIFY(!PostMessage(nullptr, msg, 0, 0, [&] { ++freedUnread; }));
        QCOMPARE(freedUnread, 2);
    }

    void workerSendRunsOnTargetThread()
    {
        Receiver r; // lives on the GUI thread
        const UINT msg = RegisterWindowMessage(QStringLiteral("WM_TEST_CROSS"));
        std::atomic<LRESULT> result{-1};
        std::atomic<bool> done{false};
        QThread *worker = QThread::create([&] {
            result = SendMessage(&r, msg, 5, 7);
            // Set after the result, so once the main thread sees it the answer is in place.
            done = true;
        });
        worker->start();
        QTRY_VERIFY(done.load()); // the GUI event loop runs the delivery while the worker waits
        // Joined before the delete, since destroying a running QThread is fatal. Blocking here
        // before done is set would deadlock, because the worker's send needs this thread to handle
        // events.
        worker->wait();
        delete worker;
        QCOMPARE(result.load(), LRESULT(12));
        QCOMPARE(r.ranOn, QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
