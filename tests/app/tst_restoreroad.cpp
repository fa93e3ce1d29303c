// A restore from the backup dialog of the running client, and what follows it: the program
// searches its connection again and goes on with the restored data and its reminders, or, when
// no connection opens any more, says why and ends instead of running on with a closed database.
// A refused restore says why; a second backup of the day keeps the first; what unfinished
// backups of programs that are gone left in BackUp goes at the start and at the next backup.
// Another program holds the database open: a restore from a backup in WAL mode (a server's file
// while it runs) brings the rows of its WAL file and the other program goes on writing into the
// restored file; while it writes, the restore and the compaction are refused saying why. 备份至
// 目录 onto the database file is refused saying why.
#include "admin/CBackupDlg.h"
#include "controls/CColorListCtrl.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/ConnectUdl.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "shell/DatabaseBackup.h"
#include "reminders/CTransactionTip.h"
#include "foundation/NumberText.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/ToolbarDialog.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/SqliteHolder.h"
#include "tests/common/StatusTexts.h"
#include "tests/common/TempHome.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
// What an unfinished backup leaves beside its target: the copy and its journal, named by the
// process that wrote them (one that is gone: no process has so high a number).
const QStringList kLeftByTheGone = {QStringLiteral("2020-1-1.dbf.2147483640-0badc0de.part"),
                                    QStringLiteral("2020-1-1.dbf.2147483640-0badc0de.part-journal")};
// The same of a backup still under way in another program (process 1 always runs).
const QString kUnderWay = QStringLiteral("2020-1-2.dbf.1-0badc0de.part");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Counts the quit messages posted to the application and keeps them from ending the test.
class QuitWatch : public QObject {
public:
    int posted = 0;
    QuitWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~QuitWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (target == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            ++posted;
            return true;
        }
        return false;
    }
};

} // namespace

class TestRestoreRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    QStringList backups() const
    {
        QStringList names = QDir(BackupFolder()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    CTransactionTip *reminders() const { return frame->findChild<CTransactionTip *>(); }
    int listedReminders() const { return reminders()->findChild<CColorListCtrl *>(QStringLiteral("1000"))->rowCount(); }

    // Opens 备份恢复 and runs step with the dialog.
    void inBackupDialog(const std::function<void(CBackupDlg *)> &step)
    {
        QVERIFY(clientroad::InToolbarDialog<CBackupDlg>(frame, *prompt, CMainFrame::ID_BACKUP_RESTORE, step));
    }

    // 从目录恢复备份 of the file, answering Yes to the question; the last box's text. picture: the
    // documentation's picture of the dialog with that box (when pictures are asked for).
    QString restoreFromFolder(const QString &file, const QString &picture = QString())
    {
        prompt->boxes.clear();
        inBackupDialog([&](CBackupDlg *dialog) {
            prompt->fileNames.enqueue(file);
            prompt->answers.enqueue(platform::IDYES);
            dialog->findChild<QPushButton *>(QStringLiteral("3"))->click();
            if (!picture.isEmpty() && !prompt->boxes.isEmpty())
                QVERIFY(clientroad::SaveWindowWithBox(dialog, prompt->boxes.last().caption,
                                                      prompt->boxes.last().text, picture));
        });
        return prompt->texts().value(prompt->texts().size() - 1);
    }

    QString goodsName()
    {
        CADORecordset rs(&frame->DataGateway().DataService().Connection());
        if (!rs.OpenQuery(QStringLiteral("select Name from Goods where ID=1")) || rs.GetRecordCount() != 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 0);
    }

    // Opens 备份恢复 from the toolbar, backs up, changes the row, then restores the day's backup
    // from the list, answering Yes to the question. beforeRestore runs just before the restore.
    void backUpChangeAndRestore(const std::function<void()> &beforeRestore)
    {
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CBackupDlg *>(object);
            if (!dialog)
                return 0;
            dialog->findChild<QPushButton *>(QStringLiteral("7"))->click();
            frame->DataGateway().UseConnection()->Execute(QStringLiteral("update Goods set Name='改过' where ID=1"));
            auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("1000"));
            const QString today = BackupFileName(QDate::currentDate(), QStringLiteral("dbf"));
            for (QTreeWidgetItem *row : list->findItems(today, Qt::MatchExactly))
                row->setSelected(true);
            beforeRestore();
            prompt->answers.enqueue(platform::IDYES);
            dialog->findChild<QPushButton *>(QStringLiteral("6"))->click();
            return 0;
        });
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_BACKUP_RESTORE));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("BackUp")));
        {
            CDbConnection db;
            QVERIFY(db.Open(kConnection));
            QVERIFY(db.Execute(QStringLiteral("create table Goods(ID int primary key, Name varchar(50))")));
            QVERIFY(db.Execute(QStringLiteral("insert into Goods(ID,Name) values(1,'螺丝')")));
        }
        // A copy from before the reminder existed; the reminder is due tomorrow.
        QVERIFY(QFile::copy(home.file(QStringLiteral("sys.dvi")), home.file(QStringLiteral("before-reminder.dbf"))));
        {
            CDbConnection db;
            QVERIFY(db.Open(kConnection));
            QVERIFY(db.Execute(QStringLiteral("insert into Auto(AutoID,TransactionName,TransactionType,TransactionTip,"
                                              "SQLText,RunCircle,StartTime) values(1,'库存不足',0,'有Count()条',"
                                              "'select * from Goods',60,'%1')")
                                   .arg(QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))));
        }
        for (const QString &name : kLeftByTheGone + QStringList{kUnderWay})
            QVERIFY(writeFile(home.file(QStringLiteral("BackUp/") + name), "unfinished"));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    // The start removed what backups of programs that are gone left; one under way stays.
    void startRemovesUnfinishedBackups()
    {
        QCOMPARE(backups(), QStringList{kUnderWay});
        QCOMPARE(listedReminders(), 1);
        QCOMPARE(reminders()->Engine().RunningCount(), 1);
    }

    // The stored connection is tested again (its status text shows in the frame's status bar)
    // and the program goes on with the restored row.
    void reconnectsThroughTheConnectionSearch()
    {
        QuitWatch quit;
        prompt->boxes.clear();
        // The status texts the frame is sent (the reminders' reload queries after the search).
        StatusTexts status(frame);
        backUpChangeAndRestore([] {});
        QCOMPARE(prompt->texts().last(), QStringLiteral("成功恢复数据库!"));
        QVERIFY2(status.texts.contains(QStringLiteral("数据库测试连接成功")), qPrintable(status.texts.join(u'|')));
        QVERIFY(frame->DataGateway().UseConnection()->IsOpen());
        QCOMPARE(goodsName(), QStringLiteral("螺丝"));
        QCOMPARE(quit.posted, 0);
    }

    // A restore reloads the reminders with the data: the backup from before the reminder existed
    // leaves none listed and none running.
    void restoreReloadsTheReminders()
    {
        QCOMPARE(listedReminders(), 1);
        QCOMPARE(restoreFromFolder(home.file(QStringLiteral("before-reminder.dbf"))), QStringLiteral("成功恢复数据库!"));
        CADORecordset rs(&frame->DataGateway().DataService().Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from Auto")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("0"));
        QCOMPARE(listedReminders(), 0);
        QCOMPARE(reminders()->Engine().RunningCount(), 0);
        QCOMPARE(goodsName(), QStringLiteral("螺丝"));
    }

    // A refused restore says why, and the program goes on with its data.
    void refusedRestoreSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("content"); // the day's backup cut to its first half, when empty
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut off") << QByteArray() << QStringLiteral("已损坏或不完整(可能被截断)");
        QTest::newRow("no database") << QByteArray("名单\n张三\n") << QStringLiteral("不是数据库文件");
        QTest::newRow("another database") << QByteArray("other") << QStringLiteral("不是本系统的数据库备份");
    }
    void refusedRestoreSaysWhy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = home.file(QStringLiteral("refused.dbf"));
        QFile::remove(file);
        if (content.isEmpty()) {
            QVERIFY(BackupAccessDatabase(kConnection, file));
            const QByteArray whole = fileBytes(file);
            QVERIFY(writeFile(file, whole.left(whole.size() / 2)));
        } else if (content == "other") {
            const QString other = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=refused.dbf");
            adodb::AdoConnection::createDatabase(other, home.path());
            CDbConnection foreign;
            QVERIFY(foreign.Open(other));
            QVERIFY(foreign.Execute(QStringLiteral("create table T(A int)")));
        } else {
            QVERIFY(writeFile(file, content));
        }
        const QString text = restoreFromFolder(file);
        QVERIFY2(text.startsWith(QStringLiteral("恢复数据库失败!\n")) && text.contains(reason)
                     && text.contains(QDir::toNativeSeparators(file)),
                 qPrintable(text));
        QCOMPARE(goodsName(), QStringLiteral("螺丝"));
    }

    // 备份当前数据 twice a day keeps both; an unfinished backup of a program that is gone goes
    // at the next backup.
    void secondBackupOfTheDayKeepsTheFirst()
    {
        const QString today = BackupFileName(QDate::currentDate(), QStringLiteral("dbf"));
        const QString second = today.left(today.size() - 4) + QStringLiteral("(2).dbf");
        for (const QString &name : kLeftByTheGone)
            QVERIFY(writeFile(home.file(QStringLiteral("BackUp/") + name), "unfinished"));
        QFile::remove(BackupFolder() + QLatin1Char('/') + today);
        QStringList listed;
        QByteArray first;
        prompt->boxes.clear();
        inBackupDialog([&](CBackupDlg *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("7"))->click();
            first = fileBytes(BackupFolder() + QLatin1Char('/') + today);
            frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from Goods"));
            dialog->findChild<QPushButton *>(QStringLiteral("7"))->click();
            auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("1000"));
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                listed << list->topLevelItem(i)->text(0);
        });
        QCOMPARE(prompt->texts(), (QStringList{QStringLiteral("备份成功完成!"), QStringLiteral("备份成功完成!")}));
        QVERIFY(listed.contains(today) && listed.contains(second));
        QCOMPARE(fileBytes(BackupFolder() + QLatin1Char('/') + today), first);
        QStringList kept{today, second, kUnderWay};
        kept.sort();
        QCOMPARE(backups(), kept);
        // The first backup still holds the row the second lacks.
        {
            CDbConnection copy;
            QVERIFY(copy.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=BackUp/") + today));
            CADORecordset rs(&copy);
            QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from Goods")));
            QCOMPARE(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("1"));
        }
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("insert into Goods(ID,Name) values(1,'螺丝')")));
    }

    // The backup is a server's file in WAL mode, its last row only in the WAL file; another
    // program holds the program's database open.
    void restoreFromAFileInWalMode()
    {
        const QString backup = home.file(QStringLiteral("server.dbf"));
        QFile::remove(backup);
        QVERIFY(BackupAccessDatabase(kConnection, backup));
        SqliteHolder server(backup);
        QCOMPARE(server.run(QStringLiteral("pragma journal_mode=wal; pragma wal_autocheckpoint=0;\n"
                                           "update Goods set Name='服务器' where ID=1; insert into Goods values(2,'日志中');")),
                 QStringLiteral("wal\n0"));
        SqliteHolder other(home.file(QStringLiteral("sys.dvi")));
        QCOMPARE(other.run(QStringLiteral("select count(*) from Goods;")), QStringLiteral("1"));

        QCOMPARE(restoreFromFolder(backup), QStringLiteral("成功恢复数据库!"));
        QCOMPARE(goodsName(), QStringLiteral("服务器"));
        QCOMPARE(other.run(QStringLiteral("pragma integrity_check; select group_concat(Name) from Goods;")),
                 QStringLiteral("ok\n服务器,日志中"));
        // The other program's write lands in the program's database.
        QCOMPARE(other.run(QStringLiteral("insert into Goods values(3,'别的程序');")), QString());
        CADORecordset rs(&frame->DataGateway().DataService().Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select Name from Goods where ID=3")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("别的程序"));
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from Goods where ID>1")));
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("update Goods set Name='螺丝' where ID=1")));
    }

    // The database is in WAL mode (a server's, here held by another program) and the backup has
    // another page size: the restore brings the backup's rows, and the database keeps its page
    // size and its mode.
    void restoreOfAnotherPageSizeIntoAWalDatabase()
    {
        const QString backup = home.file(QStringLiteral("large-pages.dbf"));
        QFile::remove(backup);
        QVERIFY(BackupAccessDatabase(kConnection, backup));
        {
            SqliteHolder copy(backup);
            QCOMPARE(copy.run(QStringLiteral("pragma page_size=8192; vacuum; update Goods set Name='大页' where ID=1;"
                                             "pragma page_size;")),
                     QStringLiteral("8192"));
        }
        SqliteHolder other(home.file(QStringLiteral("sys.dvi")));
        QCOMPARE(other.run(QStringLiteral("pragma journal_mode=wal; pragma page_size;")), QStringLiteral("wal\n4096"));

        QCOMPARE(restoreFromFolder(backup), QStringLiteral("成功恢复数据库!"));
        QCOMPARE(goodsName(), QStringLiteral("大页"));
        QCOMPARE(other.run(QStringLiteral("pragma integrity_check; pragma journal_mode; pragma page_size;"
                                          "select Name from Goods where ID=1;")),
                 QStringLiteral("ok\nwal\n4096\n大页"));
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("update Goods set Name='螺丝' where ID=1")));
    }

    // While another program writes to the database, a restore and 压缩数据库 change nothing and
    // say why; the program goes on with its data.
    void refusedWhileAnotherProgramWrites()
    {
        SqliteHolder other(home.file(QStringLiteral("sys.dvi")));
        QCOMPARE(other.run(QStringLiteral("begin immediate; insert into Goods values(9,'未提交');")), QString());
        const QString text = restoreFromFolder(home.file(QStringLiteral("before-reminder.dbf")),
                                               QStringLiteral("restore-refused.png"));
        QVERIFY2(text.startsWith(QStringLiteral("恢复数据库失败!\n数据库正被其他程序写入")), qPrintable(text));

        prompt->boxes.clear();
        prompt->answers.enqueue(platform::IDOK);
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_COMPACT_DATABASE));
        QCOMPARE(prompt->texts().size(), 1);
        QVERIFY2(prompt->texts().first().startsWith(QStringLiteral("数据库正被其他程序使用,压缩没有进行")),
                 qPrintable(prompt->texts().first()));

        QCOMPARE(other.run(QStringLiteral("commit;")), QString());
        QVERIFY(frame->DataGateway().UseConnection()->IsOpen());
        QCOMPARE(goodsName(), QStringLiteral("螺丝"));
        QCOMPARE(listedReminders(), 0);
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("delete from Goods where ID=9")));
    }

    // 备份至目录 onto the program's own database file (the file dialog asked to replace it).
    void backupOntoTheDatabaseIsRefused()
    {
        prompt->boxes.clear();
        inBackupDialog([&](CBackupDlg *dialog) {
            prompt->fileNames.enqueue(home.file(QStringLiteral("sys.dvi")));
            dialog->findChild<QPushButton *>(QStringLiteral("4"))->click();
        });
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("不能备份到当前数据库文件%1本身或它的日志文件,请选择其他文件。")
                                                  .arg(QDir::toNativeSeparators(home.file(QStringLiteral("sys.dvi"))))});
        QVERIFY(frame->DataGateway().UseConnection()->Execute(QStringLiteral("update Goods set Name='螺丝' where ID=1")));
        QCOMPARE(goodsName(), QStringLiteral("螺丝"));
    }

    // connect.udl no longer opens, the program folder holds no database to attach and the
    // connection dialog is cancelled: the program says why and ends (last: it does not go on).
    void endsWhenNoConnectionOpens()
    {
        QuitWatch quit;
        prompt->boxes.clear();
        bool linkAsked = false;
        backUpChangeAndRestore([&] {
            WriteConnectUdl(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=gone/sys.dvi"));
            prompt->dialogs.enqueue([&](QObject *) {
                linkAsked = true;
                return 0; // the connection dialog, cancelled
            });
        });
        QVERIFY(linkAsked);
        QCOMPARE(prompt->texts().last(), QStringLiteral("无法重新连接数据库,系统退出!"));
        QVERIFY(!prompt->texts().contains(QStringLiteral("成功恢复数据库!")));
        QTRY_COMPARE(quit.posted, 1);
    }
};

QTEST_MAIN(TestRestoreRoad)
#include "tst_restoreroad.moc"
