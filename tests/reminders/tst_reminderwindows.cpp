// The reminder balloon and the reminder manager on a manual clock: rows, pop-ups and slides, the
// caption strip, opening a reminder's node, the sound, suspending, viewing and the network setting.
#include "reminders/CBallonWnd.h"
#include "controls/CColorListCtrl.h"
#include "reminders/CTransactionTip.h"
#include "reminders/core/ReminderClock.h"
#include "shell/SoundPlayer.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/reminders/ReminderFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace reminderstest;

namespace {

const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 0, 0));

QStringList rowTexts(QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1);
    return out;
}

AutoRuntime transaction(int id, const QString &start, const QString &runCode = QStringLiteral("12@x"),
                        const QString &parameter = QString())
{
    AutoRuntime row;
    row.AutoID = id;
    row.TransactionName = QStringLiteral("事务%1").arg(id);
    row.TransactionTip = QStringLiteral("有Count()条");
    row.SQLText = QStringLiteral("select * from Auto");
    row.RunCircle = 10;
    row.RunCode = runCode;
    row.Parameter = parameter;
    row.StartTime = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return row;
}

} // namespace

class TestReminderWindows : public QObject {
    Q_OBJECT
    TempHome m_home;
    SilentSoundPlayer m_sound;

private slots:
    void initTestCase()
    {
        g_process.ProgramDir = m_home.path();
        setSoundPlayer(&m_sound);
    }
    void cleanupTestCase() { setSoundPlayer(nullptr); }

    // Rows: the same id keeps one row and pops again; a notice replaces the rows; one without
    // ITEM empties the list and stays down. Slides: up to the bottom edge, hold, down to the strip.
    void balloonRowsAndSlides()
    {
        RecordingFrame frame;
        ManualReminderClock clock(kStart);
        CBallonWnd balloon(&frame, clock, {});
        balloon.ShowTips(5, QStringLiteral("有7条到期"));
        QCOMPARE(rowTexts(balloon.List()), QStringList{QStringLiteral("5=有7条到期")});
        QVERIFY(!balloon.isHidden());
        QCOMPARE(balloon.pos(), QPoint(0, 600));
        QVERIFY(balloon.IsTimerRunning(1));

        clock.Advance(20LL * (balloon.height() / 5 + 1));
        QCOMPARE(balloon.y() + balloon.height(), 600);
        QVERIFY(!balloon.IsTimerRunning(1));
        QVERIFY(balloon.IsTimerRunning(2));
        clock.Advance(4999);
        QVERIFY(!balloon.IsTimerRunning(0));
        clock.Advance(1);
        QVERIFY(balloon.IsTimerRunning(0));
        clock.Advance(20LL * (balloon.height() / 5 + 1));
        QVERIFY(!balloon.IsTimerRunning(0));
        QVERIFY(balloon.y() + 15 >= 600 && balloon.y() + 15 < 605);

        balloon.ShowTips(5, QStringLiteral("别的文字"));
        QCOMPARE(rowTexts(balloon.List()), QStringList{QStringLiteral("5=有7条到期")});
        QCOMPARE(balloon.y(), 600); // popped up again
        QVERIFY(balloon.IsTimerRunning(1));

        balloon.ShowTips(0, QStringLiteral("<R><ITEM ID=\"31\">新订单</ITEM><ITEM ID=\"32\">退货</ITEM></R>"));
        QCOMPARE(rowTexts(balloon.List()),
                 (QStringList{QStringLiteral("31=新订单"), QStringLiteral("32=退货")}));
        clock.Advance(60000); // up, hold and down
        const int parked = balloon.y();
        balloon.ShowTips(0, QStringLiteral("<R/>"));
        QVERIFY(rowTexts(balloon.List()).isEmpty());
        QVERIFY(!balloon.IsTimerRunning(1));
        QCOMPARE(balloon.y(), parked);
    }

    // "不再提醒" lists silently; the caption's double click pops up anyway; the close box slides
    // the balloon down.
    void balloonQuietCaptionAndCloseBox()
    {
        RecordingFrame frame;
        ManualReminderClock clock(kStart);
        CBallonWnd balloon(&frame, clock, {});
        balloon.NoPopUp()->setChecked(true);
        balloon.ShowTips(7, QStringLiteral("安静"));
        QCOMPARE(balloon.List()->topLevelItemCount(), 1);
        QVERIFY(balloon.isHidden());
        QVERIFY(!balloon.IsTimerRunning(1));

        QTest::mouseDClick(balloon.Caption(), Qt::LeftButton);
        QVERIFY(!balloon.isHidden());
        QVERIFY(balloon.IsTimerRunning(1));
        clock.Advance(20LL * (balloon.height() / 5 + 1));
        QVERIFY(balloon.IsTimerRunning(2));
        balloon.CloseBox()->click();
        QVERIFY(balloon.IsTimerRunning(0));
        clock.Advance(20LL * (balloon.height() / 5 + 1));
        QVERIFY(balloon.y() + 15 >= 600);
    }

    // A click on a reminder opens the node of its run code with its parameters; a notice's id is
    // its node.
    void balloonClickOpensNode()
    {
        RecordingFrame frame;
        ManualReminderClock clock(kStart);
        CBallonWnd::Lookup lookup;
        lookup.runCode = [](int id) { return id == 5 ? QStringLiteral("12@x") : QString(); };
        lookup.parameterItems = [](int id) {
            return id == 5 ? QStringLiteral("<Contents><ITEM KEY=\"days\">3</ITEM></Contents>") : QString();
        };
        CBallonWnd balloon(&frame, clock, lookup);
        frame.show();
        balloon.ShowTips(5, QStringLiteral("到期"));
        balloon.ShowTips(33, QStringLiteral("通知"));
        clock.Advance(20LL * (balloon.height() / 5 + 1));
        QTreeWidget *list = balloon.List();
        for (int row : {0, 1}) {
            QTreeWidgetItem *item = list->topLevelItem(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        }
        QTRY_COMPARE(frame.opened,
                     (QList<QPair<int, QString>>{{12, QStringLiteral("<Contents><ITEM KEY=\"days\">3</ITEM></Contents>")},
                                                 {33, QString()}}));
        QVERIFY(balloon.isVisible());
    }

    // The sound file is played when it is there; without it the balloon pops up silently.
    void balloonSound()
    {
        RecordingFrame frame;
        ManualReminderClock clock(kStart);
        CBallonWnd balloon(&frame, clock, {});
        m_sound.played.clear();
        balloon.ShowTips(1, QStringLiteral("无声"));
        QVERIFY(m_sound.played.isEmpty());
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Res")));
        QFile sound(m_home.file(QStringLiteral("Res/tada.wav")));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.write("RIFF");
        sound.close();
        balloon.ShowTips(2, QStringLiteral("有声"));
        QCOMPARE(m_sound.played.size(), 1);
        QVERIFY(m_sound.played.first().endsWith(QStringLiteral("Res/tada.wav")));
        QFile::remove(m_home.file(QStringLiteral("Res/tada.wav")));
    }

    // The manager: the last suspend stops the status animation; viewing opens node 12 with the
    // parameter items; in the network setting transactions are listed, nothing runs and the
    // suspend and resume buttons are disabled.
    void managerSuspendViewAndNetwork()
    {
        SystemDatabase system;
        QVERIFY(system.open());
        ScriptedPrompt prompt;
        RecordingFrame frame;
        ManualReminderClock clock(kStart);
        CTransactionTip manager(&frame, system.shared(), clock, false);
        QVERIFY(manager.ArmAutoTransaction(transaction(1, QStringLiteral("2026-03-02 10:00:00"), QStringLiteral("12@x"),
                                                       QStringLiteral("<Contents><days>3</days></Contents>"))));
        QVERIFY(manager.ArmAutoTransaction(transaction(2, QStringLiteral("2026-03-02 10:00:00"))));
        manager.FillList();
        QCOMPARE(manager.List()->rowCount(), 2);
        QCOMPARE(manager.List()->item(0, 2)->text(), QStringLiteral("正在运行..."));

        // Due rows are red, a reset turns every row green and normal.
        QVERIFY(manager.MarkRowDue(2));
        QCOMPARE(manager.List()->CellColor(1, 2), 255);
        QCOMPARE(manager.RowStateOf(1), int(CTransactionTip::RowDue));
        manager.ResetRowColors();
        QCOMPARE(manager.List()->CellColor(1, 2), 51200);
        QCOMPARE(manager.RowStateOf(1), int(CTransactionTip::RowNormal));

        manager.List()->selectRow(0);
        manager.OnViewSelected();
        QCOMPARE(frame.opened, (QList<QPair<int, QString>>{{12, QStringLiteral("<Contents><ITEM KEY=\"days\">3</ITEM></Contents>")}}));

        manager.OnSuspendSelected();
        QCOMPARE(manager.RowStateOf(0), int(CTransactionTip::RowSuspended));
        QCOMPARE(manager.List()->item(0, 2)->text(), QStringLiteral("已被挂起"));
        QCoreApplication::processEvents();
        QVERIFY(frame.animations.isEmpty());
        manager.List()->selectRow(1);
        manager.OnSuspendSelected();
        QCoreApplication::processEvents();
        QCOMPARE(frame.animations, QList<int>{0});
        manager.OnViewSelected(); // a suspended row opens nothing
        QCOMPARE(frame.opened.size(), 1);

        manager.OnResumeAll();
        QCoreApplication::processEvents();
        QCOMPARE(manager.Engine().RunningCount(), 2);
        QCOMPARE(frame.animations, (QList<int>{0, 1}));

        CTransactionTip network(&frame, system.shared(), clock, true);
        QVERIFY(network.ArmAutoTransaction(transaction(3, QStringLiteral("2026-03-02 08:00:00"))));
        network.FillList();
        network.ScheduleFirstRuns();
        clock.AdvanceSeconds(3600);
        QCOMPARE(network.List()->rowCount(), 1);
        QVERIFY(frame.tips.isEmpty());
        for (int id = 1002; id <= 1005; ++id)
            QVERIFY(!network.findChild<QWidget *>(QString::number(id))->isEnabled());
        QVERIFY(network.findChild<QWidget *>(QStringLiteral("1001"))->isEnabled());
    }
};

QTEST_MAIN(TestReminderWindows)
#include "tst_reminderwindows.moc"
