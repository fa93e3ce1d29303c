// Backup, restore and compaction of a stand-alone database of tens of MB from the running client:
// each runs behind a busy window whose bar advances while the program goes on (its timers run),
// and whose 取消 stops it with the database as it was and no half-written file left; the box
// that follows says what happened. A 取消 late in the work either stops it the same way, or comes
// once the work's last step has begun: the window then says that it can no longer stop, and the
// box that the work was done. A reminder that falls due while the work holds the connection
// skips its turn: the interface thread never waits for the work. Another program holding the
// database (a lock it keeps) holds the work at a known point, so that 取消 lands while it runs.
// Time of the reminders runs on a manual clock.
#include "admin/CBackupDlg.h"
#include "app/ClientParts.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "reminders/CBallonWnd.h"
#include "reminders/ReminderWindows.h"
#include "reminders/core/ReminderClock.h"
#include "shell/FrameParts.h"
#include "shell/SoundPlayer.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/DatabaseBackup.h"
#include "shell/LongWorkWindow.h"
#include "platform/Messages.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/ReminderClockClient.h"
#include "tests/app/ToolbarDialog.h"
#include "tests/common/BusyWindow.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/SqliteHolder.h"
#include "tests/common/TempHome.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
// Rows of 10 kB: a file of about 30 MB.
constexpr int kBigRows = 3000;

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// How long the interface thread may take to answer while the work runs: what a user sees as a
// window that goes on painting and takes its 取消.
constexpr qint64 kAnswerMs = 500;

// The files beside the database and in the backup folder.
QStringList filesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// What the busy window showed when its 取消 was pressed late in the work, and after.
struct LateCancel {
    bool pressed = false;
    QString stageAfter; // the stage the window showed once 取消 was pressed
    QString noteAfter;  // what it said about stopping
};

// Presses 取消 of the busy window of the work the caller starts next once the bar of the stage
// that starts with stage has passed 90 %: in the work's last steps, before or after its final one.
void cancelLate(const QString &stage, LateCancel *late)
{
    busywindow::WhenShown([stage, late](LongWorkWindow *window) {
        QObject::connect(busywindow::Bar(window), &QProgressBar::valueChanged, window, [=](int value) {
            if (late->pressed || value < 900 || !window->Stage().startsWith(stage))
                return;
            late->pressed = true;
            window->reject();
            late->stageAfter = window->Stage();
            late->noteAfter = window->Note();
        });
    });
}

} // namespace

class TestLongWorkRoad : public QObject {
    Q_OBJECT
    TempHome home;
    // The clock outlives the program, whose reminder timers it holds.
    QDateTime start = QDateTime::currentDateTime().addMSecs(-QTime::currentTime().msec());
    ManualReminderClock clock{start};
    SilentSoundPlayer sound;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    CBallonWnd *balloon() const { return frame->findChild<CBallonWnd *>(); }
    int reminderRows() const { return balloon() ? balloon()->List()->topLevelItemCount() : 0; }

    QString firstValue(const QString &sql)
    {
        CADORecordset rs(&frame->DataGateway().DataService().Connection());
        if (!rs.OpenQuery(sql) || rs.GetRecordCount() < 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 0);
    }

    // Opens 备份恢复 and runs step with the dialog.
    void inBackupDialog(const std::function<void(CBackupDlg *)> &step)
    {
        QVERIFY(clientroad::InToolbarDialog<CBackupDlg>(frame, *prompt, CMainFrame::ID_BACKUP_RESTORE, step));
    }

    // 备份至目录 to file; the boxes' texts.
    QStringList backUpTo(const QString &file)
    {
        prompt->boxes.clear();
        inBackupDialog([&](CBackupDlg *dialog) {
            prompt->fileNames.enqueue(file);
            dialog->findChild<QPushButton *>(QStringLiteral("4"))->click();
        });
        return prompt->texts();
    }

    // 从目录恢复备份 of file, answering Yes to the question; the last box's text.
    QString restoreFrom(const QString &file)
    {
        prompt->boxes.clear();
        inBackupDialog([&](CBackupDlg *dialog) {
            prompt->fileNames.enqueue(file);
            prompt->answers.enqueue(platform::IDYES);
            dialog->findChild<QPushButton *>(QStringLiteral("3"))->click();
        });
        return prompt->texts().value(prompt->texts().size() - 1);
    }

    // A reminder of the department, due a minute from now and every minute after: armed, not yet
    // run. Stored before the program starts in the initial table, it is armed by the login.
    void armReminder()
    {
        QVERIFY(frame->DataGateway().UseConnection()->Execute(
            QStringLiteral("insert into Auto(AutoID,TransactionName,TransactionType,TransactionTip,SQLText,RunCircle,"
                           "StartTime) values(1,'到期','0','有Count()条货物','select * from Goods',1,'%1')")
                .arg(clock.Now().addSecs(60).toString(kTimeFormat))));
        // The reminders are read again as after a login (the manager's list and their timers).
        frame->ReloadAutoTransactions();
        QTRY_VERIFY(clock.ArmedSteps() > 0);
    }

    QString compact()
    {
        prompt->boxes.clear();
        prompt->answers.enqueue(platform::IDOK);
        [&] { QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_COMPACT_DATABASE)); }();
        return prompt->texts().value(prompt->texts().size() - 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("BackUp")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("chosen")));
        {
            SqliteHolder filler(home.file(QStringLiteral("sys.dvi")));
            QCOMPARE(filler.run(QStringLiteral(
                         "create table Goods(ID int primary key, Name varchar(50)); insert into Goods values(1,'螺丝');\n"
                         "create table Big(ID int primary key, Data blob);\n"
                         "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                         "insert into Big select i, randomblob(10000) from n;")
                                     .arg(kBigRows)),
                     QString());
        }
        QVERIFY(QFileInfo(home.file(QStringLiteral("sys.dvi"))).size() > 25 * 1024 * 1024);
        // The reminder's sound tells each run.
        QVERIFY(QFile::copy(qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/res/files/tada.wav"),
                            home.file(QStringLiteral("Res/tada.wav"))));
        setSoundPlayer(&sound);
        prompt = std::make_unique<ScriptedPrompt>();
        frame = clientroad::StartWithReminderClock(app, *prompt, clock);
        QVERIFY(frame);
    }
    void cleanupTestCase() { setSoundPlayer(nullptr); }

    // While a compaction or a restore writes the database (another program's read holds the
    // write at its start), the reminder falls due: the interface thread does not wait for the
    // connection the work holds, the busy window paints and takes 取消 at once, the work stops
    // with the database's bytes as they were, and the reminder runs at its next turn.
    void reminderDueDuringTheWrite_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("compaction") << QStringLiteral("compaction");
        QTest::newRow("restore") << QStringLiteral("restore");
    }
    void reminderDueDuringTheWrite()
    {
        QFETCH(QString, work);
        const QString file = home.file(QStringLiteral("sys.dvi"));
        const QString backup = home.file(QStringLiteral("BackUp/reminder.dbf"));
        if (work == QLatin1String("restore"))
            QCOMPARE(backUpTo(backup), QStringList{QStringLiteral("备份成功完成!")});
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from Auto")));
        armReminder();
        if (QTest::currentTestFailed())
            return;
        const QByteArray hash = fileHash(file);
        const qsizetype played = sound.played.size();
        qint64 stepMs = -1;
        int paintsAfter = 0;
        QString stageAfterCancel;
        {
            SqliteHolder other(file);
            QCOMPARE(other.run(QStringLiteral("begin; select count(*) from Goods;")), QStringLiteral("1"));
            busywindow::WhenShown([&](LongWorkWindow *window) {
                QTRY_VERIFY2(window->Stage().startsWith(QStringLiteral("正在写入数据库")), qPrintable(window->Stage()));
                PaintCounter counter;
                window->installEventFilter(&counter);
                QElapsedTimer timer;
                timer.start();
                clock.AdvanceSeconds(61); // the reminder falls due
                stepMs = timer.elapsed();
                window->update();
                QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, int(kAnswerMs));
                paintsAfter = counter.paints;
                window->removeEventFilter(&counter);
                busywindow::PressCancel(window);
                stageAfterCancel = window->Stage();
            });
            const QString told = work == QLatin1String("compaction") ? compact() : restoreFrom(backup);
            QCOMPARE(told, work == QLatin1String("compaction") ? QStringLiteral("压缩已取消,数据库未作改动。")
                                                               : QStringLiteral("恢复已取消,数据库未作改动。"));
            QCOMPARE(other.run(QStringLiteral("commit;")), QString());
        }
        QVERIFY2(stepMs >= 0 && stepMs < kAnswerMs, qPrintable(QString::number(stepMs)));
        if (work == QLatin1String("compaction"))
            QCOMPARE(sound.played.size(), played); // it skipped its turn
        QVERIFY(paintsAfter > 0);
        QCOMPARE(stageAfterCancel, QStringLiteral("正在取消…"));
        QVERIFY(!busywindow::Shown());
        QCOMPARE(fileHash(file), hash);
        // The run that skipped its turn comes at the next: a second later, the connection free
        // again (or at once, as a restore loads the reminders again).
        clock.AdvanceSeconds(1);
        QTRY_COMPARE(sound.played.size(), played + 1);
        QCOMPARE(reminderRows(), 1);
        QCOMPARE(balloon()->List()->topLevelItem(0)->text(1), QStringLiteral("有1条货物"));
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from Auto")));
        frame->ReloadAutoTransactions();
    }

    // Another program keeps everyone from reading the database: the backup waits behind its busy
    // window, the program's timers go on, and 取消 ends it leaving no file. Then a backup runs to
    // its end, its bar passing through the steps between.
    void backupShowsProgressAndCancels()
    {
        const QString target = home.file(QStringLiteral("chosen/big.dbf"));
        {
            SqliteHolder other(home.file(QStringLiteral("sys.dvi")));
            QCOMPARE(other.run(QStringLiteral("begin exclusive;")), QString());
            int ticks = 0;
            QTimer timer;
            connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
            timer.start(10);
            busywindow::WhenShown([&](LongWorkWindow *window) {
                QTRY_VERIFY(window->Stage().startsWith(QStringLiteral("正在备份数据库")));
                // The program's own timers run while the work waits.
                const int before = ticks;
                QTRY_VERIFY(ticks > before + 2);
                busywindow::PressCancel(window);
                QCOMPARE(window->Stage(), QStringLiteral("正在取消…"));
            });
            QCOMPARE(backUpTo(target), QStringList{QStringLiteral("备份已取消,没有生成备份文件。")});
            QCOMPARE(filesOf(home.file(QStringLiteral("chosen"))), QStringList());
            QCOMPARE(other.run(QStringLiteral("commit;")), QString());
        }
        QList<int> values;
        busywindow::WhenShown([](LongWorkWindow *) {}, &values);
        QCOMPARE(backUpTo(target), QStringList{QStringLiteral("备份成功完成!")});
        QCOMPARE(filesOf(home.file(QStringLiteral("chosen"))), QStringList{QStringLiteral("big.dbf")});
        QVERIFY2(std::is_sorted(values.begin(), values.end()) && values.size() > 3 && values.last() == 1000
                     && std::any_of(values.begin(), values.end(), [](int v) { return v > 0 && v < 1000; }),
                 qPrintable(QString::number(values.size())));
        QVERIFY(!busywindow::Shown());
    }

    // Another program writes to the backup file: the restore waits behind its busy window while
    // it checks the file, and 取消 ends it with the database as it was. A restore that runs to its
    // end brings the backup's rows back, its bar passing through the steps of the write.
    void restoreShowsProgressAndCancels()
    {
        const QString backup = home.file(QStringLiteral("chosen/big.dbf"));
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("update Goods set Name='改过' where ID=1")));
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from Big where ID>100")));
        const QStringList beside = filesOf(home.path());
        {
            SqliteHolder other(backup);
            QCOMPARE(other.run(QStringLiteral("begin exclusive;")), QString());
            busywindow::CancelAtStage(QStringLiteral("正在检查备份文件"));
            QCOMPARE(restoreFrom(backup), QStringLiteral("恢复已取消,数据库未作改动。"));
            QCOMPARE(other.run(QStringLiteral("commit;")), QString());
        }
        QCOMPARE(filesOf(home.path()), beside);
        QCOMPARE(ReadBackupList(QStringLiteral("unfinished-backups.txt")), QStringList());
        QCOMPARE(firstValue(QStringLiteral("select Name from Goods where ID=1")), QStringLiteral("改过"));
        QCOMPARE(firstValue(QStringLiteral("select count(*) from Big")), QStringLiteral("100"));

        // The picture is taken as the bar shows some of the write done.
        QList<int> values;
        bool pictured = false;
        busywindow::WhenShown([&](LongWorkWindow *window) {
            connect(busywindow::Bar(window), &QProgressBar::valueChanged, window, [&, window](int value) {
                if (!pictured && value >= 400 && value < 1000 && window->Stage().startsWith(QStringLiteral("正在写入数据库"))) {
                    pictured = true;
                    QVERIFY(clientroad::SaveScreenshot(window, QStringLiteral("backup-progress.png")));
                }
            });
        }, &values);
        QCOMPARE(restoreFrom(backup), QStringLiteral("成功恢复数据库!"));
        QVERIFY(pictured);
        QVERIFY(values.count(1000) >= 2); // the read of the backup and the write of the database
        QCOMPARE(firstValue(QStringLiteral("select Name from Goods where ID=1")), QStringLiteral("螺丝"));
        QCOMPARE(firstValue(QStringLiteral("select count(*) from Big")), QString::number(kBigRows));
        QCOMPARE(filesOf(home.path()), beside);
        QVERIFY(!busywindow::Shown());
    }

    // 压缩数据库 while another program holds the database: 取消 in its check (the other program
    // writes) and at the start of its write (the other program reads) leaves the file's bytes as
    // they were and nothing beside it; without the other program the file shrinks, and nothing
    // asks for a new login.
    void cancelledCompactionLeavesTheFile_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("stage");
        QTest::newRow("check") << QStringLiteral("begin exclusive;") << QStringLiteral("正在检查数据库");
        QTest::newRow("write") << QStringLiteral("begin; select count(*) from Big;") << QStringLiteral("正在写入数据库");
    }
    void cancelledCompactionLeavesTheFile()
    {
        QFETCH(QString, held);
        QFETCH(QString, stage);
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from Big where ID>100")));
        const QString file = home.file(QStringLiteral("sys.dvi"));
        const QByteArray hash = fileHash(file);
        const QStringList beside = filesOf(home.path());
        {
            SqliteHolder other(file);
            QVERIFY(!other.run(held).startsWith(QStringLiteral("Error")));
            busywindow::CancelAtStage(stage);
            QCOMPARE(compact(), QStringLiteral("压缩已取消,数据库未作改动。"));
            QCOMPARE(other.run(QStringLiteral("commit; pragma integrity_check;")), QStringLiteral("ok"));
        }
        QCOMPARE(fileHash(file), hash);
        QCOMPARE(filesOf(home.path()), beside);
        QCOMPARE(ReadBackupList(QStringLiteral("unfinished-backups.txt")), QStringList());
    }

    // 取消 late in the write of a compaction: either the work stops there, the file's bytes as
    // they were, or it came in the last step, which the window said it could no longer stop, and
    // the box says the compaction was done. Without a 取消 the file shrinks.
    void lateCancelOfACompaction()
    {
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from Big where ID>100")));
        const QString file = home.file(QStringLiteral("sys.dvi"));
        const QByteArray hash = fileHash(file);
        const qint64 size = QFileInfo(file).size();
        LateCancel late;
        cancelLate(QStringLiteral("正在写入数据库"), &late);
        const QString told = compact();
        QVERIFY(late.pressed);
        if (told == QStringLiteral("压缩已取消,数据库未作改动。")) {
            QCOMPARE(late.stageAfter, QStringLiteral("正在取消…"));
            QCOMPARE(fileHash(file), hash);
        } else {
            QVERIFY2(late.noteAfter == LongWorkWindow::TooLateText(), qPrintable(late.stageAfter + u'|' + told));
            QCOMPARE(told, QStringLiteral("数据库压缩修复完毕！\n") + TooLateCancelText(QStringLiteral("压缩")));
        }
        QCOMPARE(compact(), QStringLiteral("数据库压缩修复完毕！"));
        QVERIFY(QFileInfo(file).size() < size / 4);
        QCOMPARE(firstValue(QStringLiteral("select count(*) from Big")), QStringLiteral("100"));
        QVERIFY(frame->DataGateway().UseConnection()->IsOpen());
    }

    // The busy window in the work's last step: 取消 disabled with the reason beside it; Esc then
    // is told to have come too late, and the work knows it.
    void busyWindowInTheLastStep()
    {
        LongWork work;
        LongWorkWindow window(frame, QStringLiteral("压缩数据库"), &work);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ShowProgress(QStringLiteral("正在写入数据库…"), 990, 1000);
        QVERIFY(work.EnterFinalStep());
        window.ShowFinalStep();
        auto *cancel = window.findChild<QPushButton *>(QStringLiteral("2"));
        QVERIFY(!cancel->isEnabled());
        QCOMPARE(window.Note(), LongWorkWindow::FinalStepText());
        QVERIFY(clientroad::SaveScreenshot(&window, QStringLiteral("long-work-last-step.png"), 100));
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(window.Note(), LongWorkWindow::TooLateText());
        QVERIFY(work.CancelCameTooLate());
        QVERIFY(window.isVisible());
    }

    // 取消 late in a backup's copy is always in time: no backup file is made.
    void lateCancelOfABackup()
    {
        const QString target = home.file(QStringLiteral("chosen/late.dbf"));
        LateCancel late;
        cancelLate(QStringLiteral("正在备份数据库"), &late);
        QCOMPARE(backUpTo(target), QStringList{QStringLiteral("备份已取消,没有生成备份文件。")});
        QVERIFY(late.pressed);
        QCOMPARE(late.stageAfter, QStringLiteral("正在取消…"));
        QVERIFY(!QFileInfo::exists(target));
    }

    // 取消 late in a restore's write: either the database's bytes are as they were, or the window
    // said that the last step could no longer stop and the box says the restore was done.
    void lateCancelOfARestore()
    {
        const QString backup = home.file(QStringLiteral("chosen/big.dbf"));
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("update Goods set Name='晚了' where ID=1")));
        const QString file = home.file(QStringLiteral("sys.dvi"));
        const QByteArray hash = fileHash(file);
        LateCancel late;
        cancelLate(QStringLiteral("正在写入数据库"), &late);
        const QString told = restoreFrom(backup);
        QVERIFY(late.pressed);
        if (told == QStringLiteral("恢复已取消,数据库未作改动。")) {
            QCOMPARE(late.stageAfter, QStringLiteral("正在取消…"));
            QCOMPARE(fileHash(file), hash);
            QCOMPARE(firstValue(QStringLiteral("select Name from Goods where ID=1")), QStringLiteral("晚了"));
        } else {
            QCOMPARE(late.noteAfter, LongWorkWindow::TooLateText());
            QCOMPARE(told, QStringLiteral("成功恢复数据库!\n") + TooLateCancelText(QStringLiteral("恢复")));
            QCOMPARE(firstValue(QStringLiteral("select Name from Goods where ID=1")), QStringLiteral("螺丝"));
        }
    }
};

QTEST_MAIN(TestLongWorkRoad)
#include "tst_longworkroad.moc"
