// The road from worker threads to the interface thread, and the owned worker threads: calls run
// on the interface thread while the worker waits, a waiting interface thread keeps answering
// them, at program exit calls are refused instead of waiting for ever, and before the interface
// thread blocks, what changed is painted.
#include "platform/InterfaceThread.h"
#include "platform/WorkerThreads.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QThread>

#include <atomic>

class TestInterfaceThread : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { platform::ResumeInterfaceCalls(); }

    void workerCallRunsOnInterfaceThread()
    {
        QVERIFY(platform::IsInterfaceThread());
        QThread *ranOn = nullptr;
        bool workerWasInterface = true, ran = false;
        platform::WorkerThreads workers;
        workers.Start([&] {
            workerWasInterface = platform::IsInterfaceThread();
            ran = platform::CallOnInterfaceThread([&] { ranOn = QThread::currentThread(); });
        });
        // Waiting here answers the worker's call; without that the two would wait for each other.
        QVERIFY(workers.Wait(10000));
        QVERIFY(ran);
        QVERIFY(!workerWasInterface);
        QCOMPARE(ranOn, qApp->thread());
        QCOMPARE(workers.Running(), 0);
    }

    void waitIsBoundedAndJoinEnds()
    {
        std::atomic<bool> release{false};
        platform::WorkerThreads workers;
        workers.Start([&] {
            while (!release)
                QThread::msleep(1);
        });
        QCOMPARE(workers.Running(), 1);
        QVERIFY(!workers.Wait(50));
        release = true;
        workers.Join();
        QCOMPARE(workers.Running(), 0);
    }

    // At exit: a worker already waiting in a call and one that calls later are both released
    // without their work being run.
    void stoppedCallsAreRefused()
    {
        std::atomic<bool> inCall{false};
        std::atomic<int> ranCalls{0};
        bool firstRan = true, laterRan = true;
        platform::WorkerThreads workers;
        workers.Start([&] {
            inCall = true;
            firstRan = platform::CallOnInterfaceThread([&] { ++ranCalls; });
            laterRan = platform::CallOnInterfaceThread([&] { ++ranCalls; });
        });
        // No events are handled here: the worker's first call stays queued, unanswered.
        while (!inCall)
            QThread::msleep(1);
        QThread::msleep(20);
        platform::StopInterfaceCalls();
        QVERIFY(workers.Wait(10000));
        QVERIFY(!firstRan);
        QVERIFY(!laterRan);
        QCOMPARE(ranCalls.load(), 0);
        // On the interface thread itself work still runs.
        bool own = false;
        QVERIFY(platform::CallOnInterfaceThread([&] { own = true; }));
        QVERIFY(own);
    }

    // Before the interface thread blocks, a changed text is painted without a turn of the loop.
    void paintBeforeWaiting()
    {
        struct Label : QLabel {
            int paints = 0;
            void paintEvent(QPaintEvent *event) override
            {
                ++paints;
                QLabel::paintEvent(event);
            }
        } label;
        label.resize(200, 30);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QTRY_VERIFY(label.paints > 0);
        const int before = label.paints;
        label.setText(QStringLiteral("正在等待返回数据"));
        QCOMPARE(label.paints, before);
        platform::PaintBeforeWaiting();
        QVERIFY(label.paints > before);
    }

    void postedWorkRunsLaterOnInterfaceThread()
    {
        QThread *ranOn = nullptr;
        platform::WorkerThreads workers;
        workers.Start([&] { platform::PostToInterfaceThread([&] { ranOn = QThread::currentThread(); }); });
        workers.Join();
        QTRY_COMPARE(ranOn, qApp->thread());
    }
};

QTEST_MAIN(TestInterfaceThread)
#include "tst_interfacethread.moc"
