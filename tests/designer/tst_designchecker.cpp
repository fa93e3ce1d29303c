// 系统监测 on a real system database of both engines: the stored statements of automatic
// transactions, calculations and triggers and every window design are test-run, each statement
// in a transaction of its own that is rolled back; each failure asks whether to skip it, No ends
// the walk, and "核查完毕" ends it either way.
#include "admin/core/SystemDatabase.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CLocalDataService.h"
#include "data/COleDateTime.h"
#include "data/RequestCode.h"
#include "designer/CDebugDlg.h"
#include "designer/DesignChecker.h"
#include "foundation/ControlKinds.h"
#include "foundation/AutoRuntime.h"
#include "foundation/ProcessFacts.h"
#include "reminders/core/ReminderClock.h"
#include "reminders/core/ReminderEngine.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"

#include <QPushButton>
#include <QTest>

namespace {

const QString kConfirm = QStringLiteral("系统监测只监测当前系统连接的本地数据库,您确认要监测本地数据库吗?");
const QString kDone = QStringLiteral("核查完毕");

QString designQuestion(const QString &error, const QString &control, const QString &source)
{
    return QStringLiteral("%1\r\nID:3\r\n节点名称:订单\r\n控件:%2\r\n错误来源:%3\r\n是否跳过?")
        .arg(error, control, source);
}

// The program's reminder host as far as the data goes: the StartTime write-back is executed by
// the data service at once, as the stand-alone request road does, and its status kept.
class WriteBackHost : public ReminderEngineHost {
public:
    explicit WriteBackHost(CLocalDataService &service) : m_service(service) {}
    bool MarkRowDue(int) override { return true; }
    void ClearRowMark(int) override {}
    void MarkRowFailed(int, const QString &) override {}
    void SendTip(int, const QString &tip) override { tips.append(tip); }
    void PostWriteBack(CSendData &request) override
    {
        writeBacks.append(m_service.ExecuteRequest(&request, SessionContext())->Status);
    }
    void Note(const QString &) override {}

    QStringList tips;
    QList<int> writeBacks;

private:
    CLocalDataService &m_service;
};

} // namespace

// Opens the engine's database, or ends the test when open() did not get through.
#define OPEN_OR_END(engine)                                                                        \
    do {                                                                                           \
        open(engine);                                                                              \
        if (QTest::currentTestFailed() || !db)                                                     \
            return;                                                                                \
    } while (false)

class TestDesignChecker : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString pgDatabase;
    QString connectionString;
    std::unique_ptr<CDbConnection> db;
    ConnectionLock lock;
    ScriptedPrompt prompt;

    // A new system database of the engine with the table Probe, whose checks pass only for the
    // neutral parameter values.
    void open(const QString &engine)
    {
        QString connection;
        QString reason;
        if (engine == QLatin1String("sqlite")) {
            const QString path = dir.filePath(DbTestEngine::uniqueName(QStringLiteral("sys")) + ".dvi");
            QVERIFY2(CreateAccessDatabase(path, &reason), qPrintable(reason));
            connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
            g_process.DbKind = 0;
        } else {
            POSTGRES_SERVER_OR_END(server);
            pgDatabase = DbTestEngine::uniqueName(QStringLiteral("lumo_check"));
            QVERIFY2(CreateSqlServerDatabase(pgDatabase, server, &reason), qPrintable(reason));
            connection = DbTestEngine::withCatalog(server, pgDatabase);
            g_process.DbKind = 1;
        }
        connectionString = connection;
        db = std::make_unique<CDbConnection>();
        QVERIFY(db->Open(connection));
        QVERIFY(db->Execute(QStringLiteral(
            "create table Probe(V int check (V = 0), D varchar(20) check (D = '1900-01-01'))")));
        prompt.boxes.clear();
        prompt.answers.clear();
    }

    void run(QList<int> answers)
    {
        prompt.answers.enqueue(platform::IDYES);
        for (int answer : answers)
            prompt.answers.enqueue(answer);
        DesignChecker(SharedConnection(*db, lock), nullptr).Run();
    }

    int probeRows()
    {
        CADORecordset rs(db.get());
        int count = -1;
        if (rs.OpenQuery(QStringLiteral("select count(*) as N from Probe")))
            rs.GetFieldInt(QStringLiteral("N"), count);
        return count;
    }

    void store(int id, int type, const CDlgFile1 &root, const QString &name)
    {
        QVERIFY(db->Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(%1,0,'%2',%3)")
                                .arg(id).arg(name).arg(type)));
        CADORecordset rs(db.get());
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id)));
        rs.Edit();
        QVERIFY(rs.SetFieldObject(&root, QStringLiteral("ShowObject")) && rs.Update());
    }

private slots:
    void cleanup()
    {
        db.reset();
        if (!pgDatabase.isEmpty())
            DbTestEngine::dropDatabase(pgDatabase);
        pgDatabase.clear();
        g_process.DbKind = 0;
    }

    void systemTables_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    // "?" is run as 0 or '1900-01-01'; a calculation with only "~" parameters runs unfilled, a
    // trigger's are filled; a broken trigger is reported with its place; the inserts the walk ran
    // leave Probe empty; the connection is usable afterwards.
    void systemTables()
    {
        QFETCH(QString, engine);
        OPEN_OR_END(engine);
        for (const char *sql : {
                 "insert into Auto(TransactionName,SQLText) values('a','insert into Probe(V,D) values(?v,''?d'')')",
                 "insert into SQLCal(ID,CtrlName,STime,Command) values(7,'G',6,'insert into Probe(V,D) values(~v,''x'')')",
                 "insert into TheTrigger(ID,CtrlName,Name,STime,SQLText) values(7,'G','t',4,'insert into Probe(V,D) values(~v,''1900-01-01'')')",
                 "insert into TheTrigger(ID,CtrlName,Name,STime,SQLText) values(7,'G','u',5,'select * from NoSuchTable')",
             })
            QVERIFY2(db->Execute(QString::fromUtf8(sql)), sql);
        run({platform::IDYES, platform::IDYES});
        const QStringList texts = prompt.texts();
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts.first(), kConfirm);
        QVERIFY2(texts[1].endsWith(QStringLiteral("\r\n表:SQLCal\r\nID:7;CtrlName:G;STime:6\r\n是否跳过?")),
                 qPrintable(texts[1]));
        QVERIFY2(texts[2].endsWith(QStringLiteral("\r\n表:TheTrigger\r\nID:7;CtrlName:G;STime:5\r\n是否跳过?")),
                 qPrintable(texts[2]));
        QVERIFY(!texts[2].startsWith(QStringLiteral("\r\n")));
        QCOMPARE(prompt.boxes[2].caption, QStringLiteral("提示"));
        QCOMPARE(texts.last(), kDone);
        QCOMPARE(probeRows(), 0);
        QVERIFY(db->Execute(QStringLiteral("insert into Probe(V,D) values(0,'1900-01-01')")));
        QCOMPARE(probeRows(), 1);
    }

    void designs_data() { systemTables_data(); }
    // Every slot is tested in order: two broken statements and an infinite expression ask three
    // questions; SENDCON 0 is never evaluated, "A;B" is no statement, group boxes are walked,
    // a report's design is passed over. No in the middle ends the walk with "核查完毕".
    void designs()
    {
        QFETCH(QString, engine);
        OPEN_OR_END(engine);
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        root->Str3 = QStringLiteral("select * from NoSuchTable");
        auto label = design::Label(QStringLiteral("L"));
        label->Str5 = design::BehaviourList({{{{"SENDCON", "0"}}, QStringLiteral("1/0")},
                                             {{{"SENDCON", "2"}}, QStringLiteral("?a==?b")}});
        root->Children.push_back(std::move(label));
        auto list = design::Control(CK_LISTBOX, QStringLiteral("D"), QRect(5, 5, 50, 20));
        list->Str2 = QStringLiteral("A;B");
        root->Children.push_back(std::move(list));
        auto group = design::GroupBox(QStringLiteral("G"));
        auto edit = design::Control(CK_EDIT, QStringLiteral("E"), QRect(5, 5, 50, 20));
        edit->Str4 = QStringLiteral("?a/(?b-1)");
        group->Children.push_back(std::move(edit));
        root->Children.push_back(std::move(group));
        auto button = design::Control(CK_BUTTON, QStringLiteral("B"), QRect(5, 5, 50, 20));
        button->Str3 = QStringLiteral("select * from model where ID=?id");
        root->Children.push_back(std::move(button));
        auto grid = design::Grid(QStringLiteral("GR"));
        grid->Str2 = QStringLiteral("select Missing from model");
        root->Children.push_back(std::move(grid));
        store(3, 2, *root, QStringLiteral("订单"));
        store(4, 4, *root, QStringLiteral("报表"));

        run({platform::IDYES, platform::IDYES, platform::IDYES});
        QStringList texts = prompt.texts();
        QCOMPARE(texts.size(), 5);
        QVERIFY2(texts[1].endsWith(designQuestion(QString(), QStringLiteral("W"), QStringLiteral("对话框数据源"))),
                 qPrintable(texts[1]));
        QVERIFY(texts[1].size() > designQuestion(QString(), "W", "对话框数据源").size());
        QCOMPARE(texts[2], designQuestion(QStringLiteral("表达式无计算结果"), QStringLiteral("E"),
                                          QStringLiteral("验证规则")));
        QVERIFY2(texts[3].endsWith(designQuestion(QString(), QStringLiteral("GR"), QStringLiteral("表格数据源"))),
                 qPrintable(texts[3]));
        QCOMPARE(texts.last(), kDone);

        prompt.boxes.clear();
        run({platform::IDYES, platform::IDNO});
        texts = prompt.texts();
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts[2], designQuestion(QStringLiteral("表达式无计算结果"), QStringLiteral("E"),
                                          QStringLiteral("验证规则")));
        QCOMPARE(texts.last(), kDone);
    }

    // A reminder whose timer fires while the walk asks about a failure (behind the question,
    // in its event loop) runs its query and stores its new StartTime for good: the walk's
    // rollback does not take the write-back with it, and the reminder does not disturb the
    // walk, whether its own statement runs or fails.
    void reminderFiringDuringAQuestion_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("reminderSql");
        QTest::addColumn<QStringList>("tips");
        for (const char *engine : {"sqlite", "postgres"}) {
            QTest::addRow("%s, reminder finds rows", engine)
                << QString::fromLatin1(engine) << QStringLiteral("select ID from model")
                << QStringList{QStringLiteral("有1条")};
            QTest::addRow("%s, reminder statement fails", engine)
                << QString::fromLatin1(engine) << QStringLiteral("select * from NoReminderTable") << QStringList();
        }
    }
    void reminderFiringDuringAQuestion()
    {
        QFETCH(QString, engine);
        QFETCH(QString, reminderSql);
        QFETCH(QStringList, tips);
        OPEN_OR_END(engine);
        CLocalDataService service;
        QVERIFY(service.Connection().Open(connectionString));
        QVERIFY(db->Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(1,0,'a',0)")));
        QVERIFY(db->Execute(QStringLiteral("insert into Auto(AutoID,TransactionName,SQLText,RunCircle) "
                                           "values(1,'broken','select * from NoSuchTable',0)")));
        QVERIFY(db->Execute(QStringLiteral("insert into Auto(AutoID,TransactionName,TransactionType,"
                                           "TransactionTip,SQLText,RunCircle) values(2,'r',0,'有Count()条','%1',1)")
                                .arg(reminderSql)));

        const QDateTime start(QDate(2026, 3, 2), QTime(9, 0, 0));
        ManualReminderClock clock(start);
        WriteBackHost host(service);
        ReminderEngine reminders(service.Shared(), clock, host, false);
        AutoRuntime reminder;
        reminder.AutoID = 2;
        reminder.TransactionType = AUTO_PROMPT;
        reminder.TransactionTip = QStringLiteral("有Count()条");
        reminder.SQLText = reminderSql;
        reminder.RunCircle = 1;
        reminder.StartTime = start.addSecs(60);
        QVERIFY(reminders.Arm(reminder));

        int fired = 0;
        prompt.onBox = [&](const ScriptedPrompt::Box &box) {
            if (box.text.endsWith(QStringLiteral("是否跳过?")) && fired++ == 0)
                clock.AdvanceSeconds(60);
        };
        prompt.answers.enqueue(platform::IDYES);
        for (int i = 0; i < 4; ++i)
            prompt.answers.enqueue(platform::IDYES);
        CDebugDlg dialog(nullptr, service.Shared());
        dialog.findChild<QPushButton *>(QStringLiteral("1003"))->click();
        prompt.onBox = nullptr;

        QCOMPARE(fired, tips.isEmpty() ? 2 : 1);
        QCOMPARE(host.tips, tips);
        QCOMPARE(host.writeBacks, QList<int>{1});
        CADORecordset stored(db.get());
        QVERIFY(stored.OpenQuery(QStringLiteral("select StartTime from Auto where AutoID=2")));
        COleDateTime next;
        QVERIFY(stored.GetFieldDate(QStringLiteral("StartTime"), next));
        QCOMPARE(next.value(), start.addSecs(120));
        // The walk saw its own failures only.
        const QStringList texts = prompt.texts();
        QCOMPARE(texts.size(), tips.isEmpty() ? 4 : 3);
        QVERIFY2(texts[1].endsWith(QStringLiteral("\r\n表:Auto\r\nAutoID:1\r\n是否跳过?")), qPrintable(texts[1]));
        if (tips.isEmpty())
            QVERIFY2(texts[2].endsWith(QStringLiteral("\r\n表:Auto\r\nAutoID:2\r\n是否跳过?")), qPrintable(texts[2]));
        QCOMPARE(texts.last(), kDone);
    }

    // No to the first question asks nothing more; a closed connection is reported and nothing
    // is opened.
    void refusedOrClosed()
    {
        OPEN_OR_END(QStringLiteral("sqlite"));
        prompt.answers.enqueue(platform::IDNO);
        DesignChecker(SharedConnection(*db, lock), nullptr).Run();
        QCOMPARE(prompt.texts(), QStringList{kConfirm});

        prompt.boxes.clear();
        CDbConnection closed;
        ConnectionLock closedLock;
        prompt.answers.enqueue(platform::IDYES);
        CDebugDlg dialog(nullptr, SharedConnection(closed, closedLock));
        dialog.findChild<QPushButton *>(QStringLiteral("1003"))->click();
        QCOMPARE(prompt.texts(), (QStringList{kConfirm, QStringLiteral("本地数据库未正确连接,请连接好本地数据库")}));
    }
};

QTEST_MAIN(TestDesignChecker)
#include "tst_designchecker.moc"
