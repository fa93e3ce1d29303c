// The reminder engine on a manual clock over a real system database (SQLite and PostgreSQL): due
// runs, tips, delivery conditions, periods longer than a platform timer and the StartTime
// write-back into table Auto through the data service.
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "foundation/AutoTransactions.h"
#include "foundation/Session.h"
#include "reminders/core/ReminderClock.h"
#include "reminders/core/ReminderEngine.h"
#include "reminders/core/ParameterDocument.h"
#include "tests/common/ParamValueCases.h"
#include "tests/data/service/HandlersFixture.h"
#include "tests/data/service/RestrictedRoad.h"
#include "tests/data/service/SavesFixture.h"
#include "tests/data/service/ValueSafetyCases.h"

#include <QTest>

using namespace handlers;

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 0, 0));
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDigest = QStringLiteral("cdc0d6e63aa8e41c89689f54970bb35f");

// Records what the engine shows and runs its write-backs through the data service.
class RecordingHost : public ReminderEngineHost {
public:
    explicit RecordingHost(CLocalDataService *service) : m_service(service) {}
    bool MarkRowDue(int autoId) override { marked.append(autoId); return true; }
    void ClearRowMark(int autoId) override { cleared.append(autoId); }
    void MarkRowFailed(int autoId, const QString &reason) override { failed.append({autoId, reason}); }
    void SendTip(int autoId, const QString &tip) override { tips.append({autoId, tip}); }
    void PostWriteBack(CSendData &request) override
    {
        std::unique_ptr<CGetData> reply = m_service->ExecuteRequest(&request, SessionContext());
        writeBacks.append(reply ? reply->Status : -1);
    }
    void Note(const QString &text) override { notes.append(text); }

    QList<int> marked, cleared, writeBacks;
    QList<QPair<int, QString>> tips;
    QList<QPair<int, QString>> failed;
    QStringList notes;

private:
    CLocalDataService *m_service;
};

// A row of table Auto as the loading step reads it.
AutoRuntime row(int id, const QString &sql, const QString &tip, int period, const QString &start,
                const QString &filter = QString(), const QString &parameter = QString())
{
    QString document;
    QXmlStreamWriter writer(&document);
    writer.writeStartElement(QStringLiteral("DATA"));
    writer.writeStartElement(QStringLiteral("ROW"));
    const QList<QPair<QString, QString>> cells = {
        {QStringLiteral("AUTOID"), QString::number(id)}, {QStringLiteral("TRANSACTIONNAME"), QStringLiteral("到期")},
        {QStringLiteral("TRANSACTIONTYPE"), QStringLiteral("0")}, {QStringLiteral("TRANSACTIONTIP"), tip},
        {QStringLiteral("SQLTEXT"), sql}, {QStringLiteral("PARAMETER"), parameter},
        {QStringLiteral("RUNCIRCLE"), QString::number(period)}, {QStringLiteral("RUNCODE"), QStringLiteral("12@x")},
        {QStringLiteral("POSTFILTER"), filter}, {QStringLiteral("STARTTIME"), start}};
    for (const auto &[name, value] : cells)
        writer.writeTextElement(name, value);
    writer.writeEndElement();
    writer.writeEndElement();
    return ParseAutoTransactionRows(document).value(0);
}

} // namespace

class TestReminderEngine : public QObject {
    Q_OBJECT
    ServiceDb m_db;
    RestrictedRoad m_road; // closed before m_db drops its databases

    // Seven rows to remind of, two of them O'Brien's; Auto rows 1 to 3.
    bool prepare(CLocalDataService *svc)
    {
        CDbConnection &db = svc->Connection();
        exec(db, QStringLiteral("drop table if exists Items"));
        if (!exec(db, QStringLiteral("create table Items(ID int, Owner varchar(40), Qty int)")))
            return false;
        for (int i = 1; i <= 7; ++i)
            exec(db, QStringLiteral("insert into Items(ID,Owner,Qty) values(%1,'%2',%3)")
                         .arg(i).arg(i <= 2 ? QStringLiteral("O''Brien") : QStringLiteral("Li")).arg(i));
        exec(db, QStringLiteral("delete from Auto"));
        for (int id = 1; id <= 3; ++id)
            exec(db, QStringLiteral("insert into Auto(AutoID,TransactionName,RunCircle) values(%1,'t',1)").arg(id));
        return true;
    }
    QString storedStart(CLocalDataService *svc, int id)
    {
        return scalar(svc->Connection(), QStringLiteral("select StartTime from Auto where AutoID=%1").arg(id));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // One run of a due transaction: the tip sent, the row marked and StartTime moved past now by
    // whole periods and written back.
    void dueRunSendsTipAndWritesBack_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sent"); // empty: no tip
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("next");
        const QString all = QStringLiteral("select * from Items");
        const QString count = QStringLiteral("有Count()条到期");
        QTest::newRow("3.5 minutes behind, 7 rows")
            << "2026-03-02 08:56:30" << 1 << all << count << "" << "有7条到期" << true << "2026-03-02 09:00:30";
        QTest::newRow("empty start runs now")
            << "" << 5 << all << count << "" << "有7条到期" << true << "2026-03-02 09:05:00";
        QTest::newRow("unreadable start counts as empty")
            << "不是日期" << 5 << all << count << "" << "有7条到期" << true << "2026-03-02 09:05:00";
        QTest::newRow("many missed periods run once")
            << "2026-03-01 09:00:00" << 60 << all << count << "" << "有7条到期" << true << "2026-03-02 10:00:00";
        QTest::newRow("counting query of 0: marked, nothing sent")
            << "2026-03-02 08:59:00" << 1 << "select 0 as Count from Items where ID=1" << count << ""
            << "" << true << "2026-03-02 09:01:00";
        QTest::newRow("?Count and ?field of the first row")
            << "2026-03-02 08:59:00" << 1 << "select 3 as Count, Owner from Items where ID=3" << "?Owner, ?Count 条"
            << "" << "Li, 3 条" << true << "2026-03-02 09:01:00";
        QTest::newRow("no rows: cleared")
            << "2026-03-02 08:59:00" << 1 << "select * from Items where ID=99" << count << "" << "" << false
            << "2026-03-02 09:01:00";
        QTest::newRow("user name as a safe literal")
            << "2026-03-02 08:59:00" << 1 << all << count << "Owner='UserName()'" << "有2条到期" << true
            << "2026-03-02 09:01:00";
        QTest::newRow("bare user name becomes a literal")
            << "2026-03-02 08:59:00" << 1 << all << count << "Owner=UserName()" << "有2条到期" << true
            << "2026-03-02 09:01:00";
        QTest::newRow("?function filters out every row")
            << "2026-03-02 08:59:00" << 1 << all << count << "Qty>?abs(-100)" << "" << false
            << "2026-03-02 09:01:00";
        QTest::newRow("?function keeps some rows")
            << "2026-03-02 08:59:00" << 1 << all << count << "Qty>?abs(-5)" << "有2条到期" << true
            << "2026-03-02 09:01:00";
    }
    void dueRunSendsTipAndWritesBack()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(prepare(svc));
        QFETCH(QString, start);
        QFETCH(int, period);
        QFETCH(QString, sql);
        QFETCH(QString, tip);
        QFETCH(QString, filter);
        QFETCH(QString, sent);
        QFETCH(bool, marked);
        QFETCH(QString, next);
        g_strUserName = QStringLiteral("O'Brien");
        ManualReminderClock clock(kNow.addMSecs(400));
        RecordingHost host(svc);
        ReminderEngine reminders(svc->Shared(), clock, host, false);
        QVERIFY(reminders.Arm(row(1, sql, tip, period, start, filter)));
        reminders.ScheduleFirstRuns();
        QCOMPARE(host.tips.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(host.tips.first(), qMakePair(1, sent));
        QCOMPARE(host.marked.contains(1), marked);
        QCOMPARE(host.writeBacks, QList<int>{1});
        QCOMPARE(reminders.Find(1)->StartTime.toString(kTimeFormat), next);
        QVERIFY(storedStart(svc, 1).startsWith(next));
        QCOMPARE(host.notes.size(), start == QStringLiteral("不是日期") ? 1 : 0);

        // The next run comes one period after the next due time, not before.
        const qint64 wait = kNow.secsTo(QDateTime::fromString(next, kTimeFormat));
        clock.AdvanceSeconds(wait - 1);
        QCOMPARE(host.writeBacks.size(), 1);
        clock.AdvanceSeconds(1);
        QCOMPARE(host.writeBacks.size(), 2);
        QCOMPARE(reminders.RunningCount(), 1);
    }

    // A delivery condition that cannot be evaluated (a function that does not exist, a column the
    // rows lack) shows the reminder to nobody: nothing marked, no tip, the reason in the debug
    // window and in the manager's list; the run goes on (StartTime written back).
    void failingConditionShowsNothing_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("unknown function") << QStringLiteral("Owner=?nosuchfunc('GroupName()')");
        QTest::newRow("unknown column") << QStringLiteral("NoOwner='UserName()'");
        QTest::newRow("unknown column in a ?function answer")
            << QStringLiteral("NoOwner=?select max(Owner) from Items");
    }
    void failingConditionShowsNothing()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(prepare(svc));
        QFETCH(QString, filter);
        g_strUserName = QStringLiteral("Li");
        ManualReminderClock clock(kNow);
        RecordingHost host(svc);
        ReminderEngine reminders(svc->Shared(), clock, host, false);
        QVERIFY(reminders.Arm(row(1, QStringLiteral("select * from Items"), QStringLiteral("有Count()条到期"), 1,
                                  QStringLiteral("2026-03-02 08:59:00"), filter)));
        QVERIFY(host.tips.isEmpty());
        QVERIFY(host.marked.isEmpty());
        QCOMPARE(host.failed.size(), 1);
        QCOMPARE(host.failed.first().first, 1);
        QVERIFY2(host.failed.first().second.contains(filter), qPrintable(host.failed.first().second));
        QVERIFY(host.notes.contains(host.failed.first().second));
        QCOMPARE(host.writeBacks, QList<int>{1});
    }

    // A reminder's statements run under the refusals of the logged-in user's own requests: a
    // designer's query that gives a department the design right or reads the password digests,
    // and a delivery condition whose function reads them, do nothing for a user without the design
    // right; with it they run as written. The run goes on (StartTime written back) either way.
    // On PostgreSQL the user's statements run where the engine can refuse them: on a connection
    // restricted as the server restricts his session's (RestrictedRoad).
    void runsUnderTheUsersRefusals_data()
    {
        QTest::addColumn<int>("mayDesign");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sent"); // empty: no tip
        QTest::addColumn<QString>("designers"); // departments with the design right afterwards
        QTest::addColumn<bool>("fails"); // listed as failed: a query refused, or a condition that failed
        const QString setRight = QStringLiteral("update UserOption set MayDesign=1 where GroupLevel='001'");
        const QString digests = QStringLiteral("select TheOption as Name from UserList where UserName='管理员'");
        const QString all = QStringLiteral("select * from Items");
        // Probes the digest: 100 when it is the one guessed.
        const QString probesDigest = QStringLiteral("Qty>?select 100 from UserList where (TheOption='%1')").arg(kDigest);
        QTest::newRow("query sets the design right, clerk") << 0 << setRight << "x" << "" << "" << "00" << true;
        QTest::newRow("query sets the design right, designer")
            << 1 << setRight << "x" << "" << "" << "00,001" << false;
        QTest::newRow("query reads the digests, clerk") << 0 << digests << "N=?Name" << "" << "" << "00" << true;
        QTest::newRow("query reads the digests, designer")
            << 1 << digests << "N=?Name" << "" << "N=" + kDigest << "00" << false;
        // Refused, the function leaves its "?" in the condition, which then cannot be evaluated:
        // the reminder is shown to nobody. Read, the guessed digest gives 100: no row passes.
        QTest::newRow("condition reads the digests, clerk")
            << 0 << all << "有Count()条" << probesDigest << "" << "00" << true;
        QTest::newRow("condition reads the digests, designer")
            << 1 << all << "有Count()条" << probesDigest << "" << "00" << false;
    }
    void runsUnderTheUsersRefusals()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, mayDesign);
        QFETCH(QString, sql);
        QFETCH(QString, tip);
        QFETCH(QString, filter);
        QFETCH(QString, sent);
        QFETCH(QString, designers);
        QFETCH(bool, fails);
        QVERIFY(prepare(svc));
        CDbConnection &db = svc->Connection();
        for (const char *table : {"UserList", "UserOption"})
            QVERIFY(exec(db, QStringLiteral("delete from %1").arg(QLatin1String(table))));
        QVERIFY(exec(db, QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                                        "values('管理员部门','00','0',1),('柜台','001','00',0)")));
        QVERIFY(exec(db, QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('管理员','00','%1')")
                             .arg(kDigest)));
        g_strUserName = mayDesign ? QStringLiteral("管理员") : QStringLiteral("clerk");
        g_strUserLevel = mayDesign ? QStringLiteral("00") : QStringLiteral("001");
        g_nMayDesign = mayDesign;
        // The client's one PostgreSQL connection cannot take the restricted role for a statement:
        // there the clerk's statements run on a connection that logs in as it.
        SharedConnection connection = svc->Shared();
        if (!mayDesign && m_db.isPostgres(engine)) {
            QString failure;
            CLocalDataService *restricted = m_road.service(*svc, &failure);
            QVERIFY2(restricted, qPrintable(failure));
            connection = restricted->Shared();
        }
        ManualReminderClock clock(kNow);
        RecordingHost host(svc);
        {
            ReminderEngine reminders(connection, clock, host, false);
            QVERIFY(reminders.Arm(row(1, sql, tip, 1, QStringLiteral("2026-03-02 08:59:00"), filter)));
        }
        g_nMayDesign = 0;
        QCOMPARE(host.tips.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(host.tips.first().second, sent);
        QCOMPARE(!host.failed.isEmpty(), fails);
        QCOMPARE(rows(db, QStringLiteral("select GroupLevel from UserOption where MayDesign<>0 order by GroupLevel"))
                     .join(u','),
                 designers);
        QCOMPARE(host.writeBacks, QList<int>{1});
        // The program's own statements on the connection have the owner's rights again.
        QVERIFY(!db.GetConnection()->isRestricted());
    }

    // Rows that are never armed: no period, or a parameter without a stored value.
    void armsNothingWithoutPeriodOrParameters_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("armed");
        QTest::newRow("period 0") << 0 << "select * from Items" << "" << false;
        QTest::newRow("leftover ?") << 1 << "select * from Items where Qty>?min and ID<?max"
                                    << "<Contents><min>2</min></Contents>" << false;
        QTest::newRow("filled parameters") << 1 << "select * from Items where Qty>?min"
                                           << "<Contents><min>5</min></Contents>" << true;
    }
    void armsNothingWithoutPeriodOrParameters()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(prepare(svc));
        QFETCH(int, period);
        QFETCH(QString, sql);
        QFETCH(QString, parameter);
        QFETCH(bool, armed);
        ManualReminderClock clock(kNow);
        RecordingHost host(svc);
        ReminderEngine reminders(svc->Shared(), clock, host, false);
        QCOMPARE(reminders.Arm(row(2, sql, QStringLiteral("有Count()条"), period, QStringLiteral("2026-03-02 09:30:00"),
                                QString(), parameter)),
                 armed);
        QCOMPARE(reminders.Transactions().size(), armed ? 1 : 0);
        QCOMPARE(clock.ArmedSteps(), armed ? 1 : 0);
        if (armed) {
            // The query stays as designed; the stored value goes beside it.
            QCOMPARE(reminders.Find(2)->SQLText, sql);
            QCOMPARE(reminders.Find(2)->Query.size(), 1);
            QCOMPARE(reminders.Find(2)->Query.first().values.size(), 1);
            QCOMPARE(reminders.Find(2)->Query.first().values.first().toString(), QStringLiteral("5"));
            clock.AdvanceSeconds(30 * 60);
            QCOMPARE(host.tips, (QList<QPair<int, QString>>{{2, QStringLiteral("有2条")}}));
        }
    }

    // A stored parameter value goes into the query as a value (the name in any case), whatever
    // it holds, and the tip shows the field that holds it as read.
    void storedParametersAreValues_data() { addParamValueRows(); }
    void storedParametersAreValues()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(prepare(svc));
        QFETCH(QString, value);
        const QString rights = scalar(svc->Connection(), QStringLiteral("select count(*) from UserOption where MayDesign<>0"));
        ManualReminderClock clock(kNow);
        RecordingHost host(svc);
        ReminderEngine reminders(svc->Shared(), clock, host, false);
        QVERIFY(reminders.Arm(row(3, QStringLiteral("select ?P as V from Items where ID=1"), QStringLiteral("N=?V"), 1,
                                  QString(), QString(), WriteParameterDocument({{QStringLiteral("p"), value}}))));
        QCOMPARE(host.tips, (QList<QPair<int, QString>>{{3, QStringLiteral("N=") + value}}));
        QCOMPARE(scalar(svc->Connection(), QStringLiteral("select count(*) from UserOption where MayDesign<>0")), rights);
    }

    // The value-safety table on the reminder road: a designer's query with "?NOTE" whose value
    // is stored in the parameter document, and a delivery condition whose call compares with
    // UserName(), the user's name being the value. Both engines, also after the session turned
    // standard_conforming_strings off. The engine judges: what it stored (HLOG) or answered (the
    // tip, the delivered rows) is the value, the canary row and the password digest are untouched.
    void designedQueriesTakeValues_data() { addDesignedTextRows(); }
    void designedQueriesTakeValues()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(bool, settingOff);
        const bool onPostgres = m_db.isPostgres(engine);
        const QString statement = onPostgres ? postgres : sqlite;
        // A form the other engine alone reads: this engine has nothing to run for the row.
        if (statement.isEmpty())
            return;
        CDbConnection &db = svc->Connection();
        const QString counter = onPostgres ? QStringLiteral("int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                           : QStringLiteral("integer PRIMARY KEY");
        for (const QString &sql :
             {QStringLiteral("drop table if exists HLOG"), QStringLiteral("drop table if exists Codes"),
              QStringLiteral("drop table if exists Canary"),
              QStringLiteral("create table HLOG (Seq %1, V varchar(400))").arg(counter),
              QStringLiteral("create table Codes (CODE varchar(400))"), QStringLiteral("create table Canary (ID int)"),
              QStringLiteral("insert into Canary values (1)"), QStringLiteral("insert into Codes values ('other')"),
              QStringLiteral("delete from UserList"),
              QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('管理员','00','%1')").arg(kDigest),
              QStringLiteral("delete from Auto")})
            QVERIFY2(exec(db, sql), qPrintable(sql));
        // A stored value is what its document keeps: a lone surrogate cannot be written there
        // (what the query then stores is the document's), and a user's name holding one is
        // refused.
        const QString parameter = WriteParameterDocument({{QStringLiteral("NOTE"), value}});
        const QString kept = ReadParameterDocument(parameter).value(0).second;
        QVERIFY(!HasLoneSurrogate(kept));
        const bool surrogate = stored == u"!surrogate";
        QVERIFY(saves::execBound(svc, QStringLiteral("insert into Codes(CODE) values ($1)"), {kept}));
        const bool refused = stored.startsWith(u'!') && !surrogate;
        g_nMayDesign = 1; // the owner's rights: a value that ran as SQL would change the digest
        ManualReminderClock clock(kNow);
        RecordingHost host(svc);
        auto untouched = [&] {
            return rows(db, QStringLiteral("select count(*) from Canary")) == QStringList{"1"}
                && rows(db, QStringLiteral("select TheOption from UserList")) == QStringList{kDigest};
        };
        auto armAndRun = [&](int id, const QString &sql, const QString &tip, const QString &filter,
                             const QString &parameter) {
            if (settingOff && onPostgres)
                exec(db, QStringLiteral("set standard_conforming_strings = off"));
            ReminderEngine reminders(svc->Shared(), clock, host, false);
            return reminders.Arm(row(id, sql, tip, 1, QStringLiteral("2026-03-02 08:59:00"), filter, parameter));
        };

        // The query as a statement that stores what it makes of the value.
        const bool armed = armAndRun(1, statement, QStringLiteral("x"), QString(), parameter);
        QVERIFY(untouched());
        if (onPostgres && (stored == u"!escape" || (surrogate && !armed))) {
            // A text the filler refuses (an escape left open before the reference) is not armed:
            // the reason is told and nothing runs. (A lone surrogate never reaches the stored
            // parameters, so with such a text it is the escape that is refused.)
            QVERIFY(!armed);
            QVERIFY2(host.notes.join(u' ').contains(QStringLiteral("未完的反斜杠转义")), qPrintable(host.notes.join(u' ')));
        } else {
            QVERIFY2(armed, qPrintable(host.notes.join(u' ')));
        }
        if (!surrogate)
            QCOMPARE(rows(db, QStringLiteral("select V from HLOG order by Seq")),
                     refused ? QStringList() : stored.split(QChar(0x1f)));

        // The query as a select of the value, shown by the tip.
        if (const QString select = valueSafetySelect(statement); !refused && !surrogate && !select.isEmpty()) {
            host.tips.clear();
            QVERIFY(armAndRun(2, select, QStringLiteral("N=?V"), QString(), parameter));
            QVERIFY(untouched());
            QCOMPARE(host.tips, (QList<QPair<int, QString>>{{2, QStringLiteral("N=") + stored}}));
        }

        // The delivery condition: its call finds the user's name among the codes; the filter then
        // keeps that code's row. A name the engine cannot hold leaves the condition without a
        // value: the reminder is shown to nobody.
        host.tips.clear();
        g_strUserName = value;
        const bool delivered =
            armAndRun(3, QStringLiteral("select CODE as V from Codes"), QStringLiteral("有Count()条"),
                      QStringLiteral("V='?select CODE from Codes where CODE=UserName()'"), QString());
        g_strUserName.clear();
        g_nMayDesign = 0;
        QVERIFY(delivered);
        QVERIFY(untouched());
        const QList<QPair<int, QString>> shown =
            surrogate ? QList<QPair<int, QString>>() : QList<QPair<int, QString>>{{3, QStringLiteral("有1条")}};
        QCOMPARE(host.tips, shown);
    }

    // A period longer than a platform timer's 2^31 ms is armed in steps and fires once, on time.
    void longPeriodFiresOnceOnTime()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(prepare(svc));
        ManualReminderClock clock(kNow);
        RecordingHost host(svc);
        ReminderEngine reminders(svc->Shared(), clock, host, false);
        const QDateTime due = kNow.addSecs(40000LL * 60);
        QVERIFY(reminders.Arm(row(3, QStringLiteral("select * from Items"), QStringLiteral("有Count()条"), 40000,
                               due.toString(kTimeFormat))));
        QCOMPARE(reminders.Find(3)->TimerSeconds, 40000LL * 60);
        clock.AdvanceSeconds(40000LL * 60 - 1);
        QVERIFY(host.tips.isEmpty());
        clock.AdvanceSeconds(1);
        QCOMPARE(host.tips.size(), 1);
        QCOMPARE(reminders.Find(3)->StartTime, due.addSecs(40000LL * 60));
        clock.AdvanceSeconds(40000LL * 60 - 1);
        QCOMPARE(host.tips.size(), 1);
        clock.AdvanceSeconds(1);
        QCOMPARE(host.tips.size(), 2);
    }

    // Suspending kills the timer and lowers the count; resuming sets it again; the network
    // setting lists but runs nothing.
    void suspendResumeAndNetwork()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(prepare(svc));
        ManualReminderClock clock(kNow);
        RecordingHost host(svc);
        ReminderEngine reminders(svc->Shared(), clock, host, false);
        QVERIFY(reminders.Arm(row(1, QStringLiteral("select * from Items"), QStringLiteral("x"), 1,
                               QStringLiteral("2026-03-02 09:01:00"))));
        QVERIFY(reminders.Suspend(1));
        QVERIFY(!reminders.Suspend(1));
        QCOMPARE(reminders.RunningCount(), 0);
        clock.AdvanceSeconds(600);
        QVERIFY(host.tips.isEmpty());
        QVERIFY(reminders.Resume(1)); // due by now: runs at once
        QCOMPARE(host.tips.size(), 1);
        QCOMPARE(reminders.RunningCount(), 1);
        QVERIFY(!reminders.Resume(1)); // already running: only re-armed
        QCOMPARE(reminders.RunningCount(), 1);

        RecordingHost networkHost(svc);
        ReminderEngine network(svc->Shared(), clock, networkHost, true);
        QVERIFY(network.Arm(row(1, QStringLiteral("select * from Items"), QStringLiteral("x"), 1, QString())));
        network.ScheduleFirstRuns();
        network.RunTransaction(1);
        QVERIFY(!network.Suspend(1));
        clock.AdvanceSeconds(600);
        QVERIFY(networkHost.tips.isEmpty());
        QVERIFY(networkHost.writeBacks.isEmpty());
        QCOMPARE(network.Transactions().size(), 1);
        QCOMPARE(network.GetParameterItems(1), QString());
        QCOMPARE(network.GetRunCode(1), QStringLiteral("12@x"));
    }
};

QTEST_GUILESS_MAIN(TestReminderEngine)
#include "tst_reminderengine.moc"
