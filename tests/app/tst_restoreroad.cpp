// A restore from the backup dialog of the running client, and what follows it: the program
// searches its connection again and goes on with the restored data, or, when no connection opens
// any more, says why and ends instead of running on with a closed database.
#include "admin/CBackupDlg.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/ConnectUdl.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "shell/DatabaseBackup.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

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
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    // The stored connection is tested again (its status text shows in the frame's status bar)
    // and the program goes on with the restored row.
    void reconnectsThroughTheConnectionSearch()
    {
        QuitWatch quit;
        prompt->boxes.clear();
        frame->ProgressStatus()->SetText(QString());
        backUpChangeAndRestore([] {});
        QCOMPARE(prompt->texts().last(), QStringLiteral("成功恢复数据库!"));
        QCOMPARE(frame->ProgressStatus()->Text(), QStringLiteral("数据库测试连接成功"));
        QVERIFY(frame->DataGateway().UseConnection()->IsOpen());
        QCOMPARE(goodsName(), QStringLiteral("螺丝"));
        QCOMPARE(quit.posted, 0);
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
