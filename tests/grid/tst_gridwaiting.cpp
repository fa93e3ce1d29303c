// The grid's waiting animation: a page request that is not answered yet shows the program's
// animated picture centred over the cells, playing; the reply takes it away, whether it brings
// rows or a failure (then the failure picture shows), and a reply to a page request that a newer
// one replaced leaves it playing.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "grid/CGridCtrl.h"
#include "grid/GridWaitingPicture.h"
#include "platform/Messages.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "tests/common/ScriptedPrompt.h"

#include <QPointer>
#include <QTest>

namespace {

struct Posted {
    int tag;
    QPointer<QObject> receiver;
};

void deliver(const Posted &posted, int status)
{
    CGetData reply;
    reply.Status = status;
    reply.DataXml = QStringLiteral("<DATA><FIELD><COL TYPE=\"3\">ID</COL></FIELD><ROW><ID>1</ID></ROW></DATA>");
    SendMessage(posted.receiver, WM_SOCKETRET, WPARAM(posted.tag), LPARAM(&reply));
}

} // namespace

class TestGridWaiting : public QObject {
    Q_OBJECT
private slots:
    void waitingAnimation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("failurePicture");
        QTest::newRow("rows arrive") << 1 << false;
        QTest::newRow("request fails") << 0 << true;
    }
    void waitingAnimation()
    {
        QFETCH(int, status);
        QFETCH(bool, failurePicture);
        ScriptedPrompt prompt;
        QWidget panel;
        panel.resize(420, 300);
        auto *grid = new CGridCtrl(0, 0, 0, 0, &panel);
        grid->Name = QStringLiteral("g1");
        grid->SQLText = QStringLiteral("select ID from goods");
        grid->Create(QRect(10, 10, 400, 260), &panel);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QList<Posted> posted;
        grid->Services().PostRequest = [&](int tag, CSendData &, QObject *receiver) {
            posted.append({tag, receiver});
            return 1;
        };
        MessageArgs refresh;
        SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh));
        QCOMPARE(posted.size(), 1);
        GridWaitingPicture *waiting = grid->WaitingPicture();
        QVERIFY(waiting && waiting->isVisible());
        QVERIFY(waiting->Player().IsAnimated());
        QVERIFY(waiting->Player().FrameCount() > 1);
        // Centred (to the pixel: QRect::center rounds down on even sizes).
        QVERIFY((waiting->geometry().center() - grid->viewport()->rect().center()).manhattanLength() <= 2);
        QTRY_VERIFY(waiting->Player().FrameIndex() > 0); // it plays
        if (const QString path = qEnvironmentVariable("LUMO_SCREENSHOT"); !path.isEmpty())
            panel.grab().save(path);

        // A newer page request replaces the first: the first's reply leaves the animation.
        SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh));
        QCOMPARE(posted.size(), 2);
        deliver(posted.at(0), 1);
        QVERIFY(waiting->isVisible());

        deliver(posted.at(1), status);
        QVERIFY(!waiting->isVisible());
        QVERIFY(!waiting->Player().IsLoaded());
        QCOMPARE(grid->HasPicture(), failurePicture);
        QCOMPARE(grid->GetRowCount() > 1, !failurePicture);
    }
};

QTEST_MAIN(TestGridWaiting)
#include "tst_gridwaiting.moc"
