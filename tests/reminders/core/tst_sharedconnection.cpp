// The stand-alone program's one database connection used by three parties at once: a report
// build on a worker thread, reminders firing on the interface thread and rights edits posted from
// there. Each takes the data service's lock, so every build, reminder and edit succeeds and no
// report shows an edit that was rolled back; without the lock they meet inside the connection (its
// last statement and error, the engine driver's table cache, one another's transactions). A
// reminder does not wait for the lock another thread holds: it runs at its next turn.
#include "data/CGetData.h"
#include "data/RequestCode.h"
#include "foundation/AutoTransactions.h"
#include "foundation/Session.h"
#include "reminders/core/ReminderClock.h"
#include "reminders/core/ReminderEngine.h"
#include "tests/data/service/HandlersFixture.h"
#include "tests/report/ReportFixture.h"

#include <QTest>
#include <QThread>
#include <QXmlStreamWriter>

#include <atomic>

using namespace handlers;

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 0, 0));
const QString kGrid = QStringLiteral("G");

// A list of the departments (table UserOption) with a query cell on every page.
std::unique_ptr<CReportPage> lineList()
{
    auto page = std::make_unique<CReportPage>();
    page->MasterCtrl = kGrid;
    CReportBand &header = report::AddBand(*page, BAND_PAGE_HEADER, 10);
    auto count = report::Cell(CELL_QUERY, {}, 0, 2000);
    count->QuerySql = QStringLiteral("select count(*) from RptLine");
    header.Cells.push_back(std::move(count));
    CReportBand &detail = report::AddBand(*page, BAND_DETAIL, 8, kGrid);
    detail.Cells.push_back(report::Cell(CELL_FIELD, QStringLiteral("GroupName"), 0, 3000, kGrid));
    return page;
}

class CountingHost : public ReminderEngineHost {
public:
    explicit CountingHost(CLocalDataService *service) : m_service(service) {}
    bool MarkRowDue(int) override { return true; }
    void ClearRowMark(int) override {}
    void MarkRowFailed(int, const QString &) override {}
    void SendTip(int, const QString &tip) override { tips.append(tip); }
    void PostWriteBack(CSendData &request) override
    {
        ++writeBacks;
        if (m_service->ExecuteRequest(&request, SessionContext())->Status != 1)
            ++failedWriteBacks;
    }
    void Note(const QString &) override {}

    QStringList tips;
    int writeBacks = 0;
    int failedWriteBacks = 0;

private:
    CLocalDataService *m_service;
};

AutoRuntime everyMinute()
{
    QString document;
    QXmlStreamWriter writer(&document);
    writer.writeStartElement(QStringLiteral("DATA"));
    writer.writeStartElement(QStringLiteral("ROW"));
    const QList<QPair<QString, QString>> cells = {
        {QStringLiteral("AUTOID"), QStringLiteral("1")}, {QStringLiteral("TRANSACTIONNAME"), QStringLiteral("库存")},
        {QStringLiteral("TRANSACTIONTYPE"), QStringLiteral("0")}, {QStringLiteral("TRANSACTIONTIP"), QStringLiteral("有Count()条")},
        {QStringLiteral("SQLTEXT"), QStringLiteral("select * from RptLine where Qty > 5")},
        {QStringLiteral("RUNCIRCLE"), QStringLiteral("1")}, {QStringLiteral("POSTFILTER"), QStringLiteral("Qty>?abs(-7)")},
        {QStringLiteral("STARTTIME"), kNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
    for (const auto &[name, value] : cells)
        writer.writeTextElement(name, value);
    writer.writeEndElement();
    writer.writeEndElement();
    return ParseAutoTransactionRows(document).value(0);
}

} // namespace

class TestSharedConnection : public QObject {
    Q_OBJECT
    ServiceDb m_db;

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    // A reminder's timer that fires while the interface thread is inside a piece of work on the
    // connection with an open transaction (a dialog's nested event loop) does not run inside it:
    // nothing is queried or written then, and the rollback of that work takes nothing of the
    // reminder with it. The run waits for the connection: a second after the work ended it runs
    // and its new StartTime is kept.
    void reminderWaitsForTheWorkItFiresIn()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CDbConnection &db = svc->Connection();
        QVERIFY(report::SeedOrders(db));
        exec(db, QStringLiteral("delete from Auto"));
        QVERIFY(exec(db, QStringLiteral("insert into Auto(AutoID,TransactionName,RunCircle) values(1,'t',1)")));
        ManualReminderClock clock(kNow.addSecs(-30));
        CountingHost host(svc);
        ReminderEngine reminders(svc->Shared(), clock, host, false);
        QVERIFY(reminders.Arm(everyMinute()));
        QVERIFY(host.tips.isEmpty());
        {
            const ConnectionUse work = svc->Shared().Use();
            QVERIFY(work->BeginTrans() > 0);
            QVERIFY(exec(*work, QStringLiteral("update RptLine set Qty=Qty+100")));
            clock.AdvanceSeconds(30); // the timer fires inside the work
            QVERIFY(host.tips.isEmpty());
            QCOMPARE(host.writeBacks, 0);
            QVERIFY(work->RollbackTrans());
        }
        QCOMPARE(scalar(db, QStringLiteral("select StartTime from Auto where AutoID=1")), QString());
        clock.AdvanceSeconds(1);
        QCOMPARE(host.tips, QStringList{QStringLiteral("有10条")});
        QCOMPARE(host.writeBacks, 1);
        QCOMPARE(host.failedWriteBacks, 0);
        QVERIFY2(scalar(db, QStringLiteral("select StartTime from Auto where AutoID=1"))
                     .startsWith(kNow.addSecs(60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                 qPrintable(scalar(db, QStringLiteral("select StartTime from Auto where AutoID=1"))));
    }

    // A reminder that falls due while the report worker holds the connection skips its turn and
    // runs a second later: every period gets its run.
    void reportBuildWhileRemindersFireAndRightsChange()
    {
        SERVICE_OR_SKIP(m_db, svc);
        InstallReportHandlers(*svc);
        CDbConnection &db = svc->Connection();
        QVERIFY(report::SeedOrders(db));
        QVERIFY(report::StoreTemplate(db, 40, *lineList()));
        exec(db, QStringLiteral("delete from Auto"));
        QVERIFY(exec(db, QStringLiteral("insert into Auto(AutoID,TransactionName,RunCircle) values(1,'t',1)")));
        exec(db, QStringLiteral("delete from UserList"));
        CSendData add = request(REQ_ADD_USER);
        add.KeyField = QStringLiteral("张三");
        add.KeyValue = QStringLiteral("000");
        const QString userId = run(svc, add)->FileName;
        QVERIFY(!userId.isEmpty());
        CSendData addGroup = request(REQ_ADD_GROUP);
        addGroup.KeyValue = QStringLiteral("000");
        QString groupName = QStringLiteral("组");
        addGroup.TableName = groupName;
        const auto group = run(svc, addGroup);
        QCOMPARE(group->Status, 1);
        // On SQLite a rename to "坏..." is refused at its second statement and rolled back: a
        // report that lists it read the edit's uncommitted first statement.
        const bool refusals = engine == QLatin1String("sqlite");
        if (refusals) {
            QVERIFY(exec(db, QStringLiteral("insert into UserFuction(GroupLevel,GroupName) values('%1','%2')")
                                 .arg(group->TotalsXml, groupName)));
            QVERIFY(exec(db, QStringLiteral("create trigger refuse_bad before update on UserFuction "
                                            "when new.GroupName like '坏%' begin select raise(abort,'refused'); end")));
        }

        std::atomic<bool> stop{false};
        std::atomic<int> builds{0};
        std::atomic<int> failedBuilds{0};
        std::atomic<int> dirtyReads{0};
        QThread *worker = QThread::create([&] {
            while (!stop) {
                CSendData build = request(REQ_BUILD_REPORT);
                build.Param = 40;
                build.AutoRule = QStringLiteral("select AutoID,GroupName from UserOption order by AutoID");
                build.Text5 = QStringLiteral("UserOption");
                build.Text6 = QStringLiteral("AutoID");
                const auto reply = run(svc, build);
                if (reply->Status != 1)
                    ++failedBuilds;
                if (reply->DataXml.contains(QStringLiteral("坏")))
                    ++dirtyReads;
                ++builds;
            }
        });
        worker->start();

        ManualReminderClock clock(kNow);
        CountingHost host(svc);
        ReminderEngine reminders(svc->Shared(), clock, host, false);
        QVERIFY(reminders.Arm(everyMinute()));
        int edits = 0;
        int failedEdits = 0;
        // Enough rounds on this side, and enough builds on the other, that they overlap on any
        // machine; the cap only ends a run whose worker never gets going.
        for (int round = 0; (round < 200 || builds < 20) && round < 20000; ++round) {
            clock.AdvanceSeconds(60); // RunCircle counts minutes
            CSendData rename = request(REQ_RENAME_USER);
            rename.KeyValue = userId;
            rename.KeyField = QStringLiteral("张三%1").arg(round);
            ++edits;
            if (run(svc, rename)->Status != 1)
                ++failedEdits;
            CSendData regroup = request(REQ_RENAME_GROUP);
            regroup.KeyValue = group->FileName;
            regroup.KeyField = group->TotalsXml;
            regroup.CtrlName = groupName;
            groupName = QStringLiteral("组%1").arg(round);
            regroup.TableName = groupName;
            ++edits;
            if (run(svc, regroup)->Status != 1)
                ++failedEdits;
            if (refusals) {
                regroup.CtrlName = groupName;
                regroup.TableName = QStringLiteral("坏%1").arg(round);
                if (run(svc, regroup)->Status != 0)
                    ++failedEdits;
            }
        }
        stop = true;
        QVERIFY(worker->wait(120000));
        delete worker;
        clock.AdvanceSeconds(1); // the last period's run, should it have found the build

        QVERIFY2(builds >= 20, qPrintable(QString::number(builds)));
        if (refusals)
            QVERIFY(exec(db, QStringLiteral("drop trigger refuse_bad")));
        QCOMPARE(failedBuilds.load(), 0);
        QCOMPARE(dirtyReads.load(), 0);
        QCOMPARE(failedEdits, 0);
        QCOMPARE(host.failedWriteBacks, 0);
        QVERIFY2(host.tips.size() >= 200, qPrintable(QString::number(host.tips.size())));
        QVERIFY(host.tips.contains(QStringLiteral("有10条")));
        const int rounds = edits / 2; // the refused renames are not counted
        QCOMPARE(scalar(db, QStringLiteral("select UserName from UserList where AutoID=") + userId),
                 QStringLiteral("张三%1").arg(rounds - 1));
        QCOMPARE(scalar(db, QStringLiteral("select GroupName from UserOption where AutoID=") + group->FileName),
                 QStringLiteral("组%1").arg(rounds - 1));
    }
};

QTEST_GUILESS_MAIN(TestSharedConnection)
#include "tst_sharedconnection.moc"
