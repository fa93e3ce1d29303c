// Backup, restore and compaction of a stand-alone database of tens of MB from the running client:
// each runs behind a busy window whose bar advances while the program goes on (its timers run),
// and whose 取消 stops it with the database as it was and no half-written file left; the box
// that follows says what happened. Another program holding the database (a lock it keeps) holds
// the work at a known point, so that 取消 lands while it runs.
#include "admin/CBackupDlg.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/DatabaseBackup.h"
#include "shell/LongWorkWindow.h"
#include "platform/Messages.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/ToolbarDialog.h"
#include "tests/common/BusyWindow.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/SqliteHolder.h"
#include "tests/common/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
// Rows of 10 kB: a file of about 30 MB.
constexpr int kBigRows = 3000;

// The files beside the database and in the backup folder.
QStringList filesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class TestLongWorkRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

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
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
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

    // 压缩数据库 while another program reads: 取消 leaves the file as it was; without the reader
    // the file shrinks.
    void cancelledCompactionLeavesTheFile()
    {
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from Big where ID>100")));
        const QString file = home.file(QStringLiteral("sys.dvi"));
        const qint64 size = QFileInfo(file).size();
        {
            SqliteHolder other(file);
            QCOMPARE(other.run(QStringLiteral("begin; select count(*) from Big;")), QStringLiteral("100"));
            busywindow::CancelAtStage(QStringLiteral("正在压缩数据库"));
            QCOMPARE(compact(), QStringLiteral("压缩已取消,数据库未作改动。"));
            QCOMPARE(other.run(QStringLiteral("commit; pragma integrity_check;")), QStringLiteral("ok"));
        }
        QCOMPARE(QFileInfo(file).size(), size);
        QCOMPARE(compact(), QStringLiteral("数据库压缩修复完毕！请重新登陆"));
        QVERIFY(QFileInfo(file).size() < size / 4);
        QCOMPARE(firstValue(QStringLiteral("select count(*) from Big")), QStringLiteral("100"));
    }
};

QTEST_MAIN(TestLongWorkRoad)
#include "tst_longworkroad.moc"
