// The batch-progress bar in a real panel over a real SQLite system database: a job over 250
// records in pages of 100 with its reports to the window's labels, the ends a job can take, a
// second start while one runs, stop and continue without running a record twice, and a window
// closed while its job runs.
#include "controls/CProgress.h"
#include "data/CLocalDataService.h"
#include "data/QueryRequests.h"
#include "data/RequestCode.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/EventLoopWait.h"
#include "tests/panel/HostedPanel.h"

#include <QTest>

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

// The page queries the service answered (a query of the job's page size).
std::atomic<int> pageQueries{0};

void countingQuery(CLocalDataService &service, CSendData &request, CGetData &reply,
                   const SessionContext &session)
{
    if (request.PageSize == 100)
        ++pageQueries;
    HandleQuery(service, request, reply, session);
}

struct JobDesign {
    QString countSql = QStringLiteral("select count(*) as Count from Job");
    QString itemSql = QStringLiteral("update Job set Done=Done+1 where ID=?ID");
    QString finishSql;
};

// Window W: the bar P over table Job, reporting to the labels Range, Prog, Tip, Ok and Bad; the
// label Limit is a window parameter.
std::unique_ptr<CDlgFile1> progressWindow(const JobDesign &job)
{
    auto root = design::Window(QStringLiteral("W"));
    auto bar = design::Control(28, QStringLiteral("P"), QRect(10, 10, 300, 20));
    bar->Str2 = QStringLiteral("Range");
    bar->Str3 = job.countSql;
    bar->Str4 = QStringLiteral("Prog");
    bar->Str5 = QStringLiteral("正在处理 ?NAME");
    bar->Str6 = QStringLiteral("Tip");
    bar->Str7 = QStringLiteral("select ID,NAME from Job where ID<=?Limit order by ID");
    bar->Str8 = job.itemSql;
    bar->Str9 = QStringLiteral("insert into JobLog(ID,Kind) values(?ID,'ok')");
    bar->Str10 = QStringLiteral("insert into JobLog(ID,Kind) values(?ID,'fail')");
    bar->Str11 = job.finishSql;
    bar->Str13 = QStringLiteral("Ok");
    bar->Str14 = QStringLiteral("Bad");
    root->Children.push_back(std::move(bar));
    int y = 40;
    for (const char *name : {"Range", "Prog", "Tip", "Ok", "Bad"}) {
        root->Children.push_back(design::Label(QString::fromLatin1(name), QRect(10, y, 200, 20)));
        y += 25;
    }
    root->Children.push_back(
        design::Label(QStringLiteral("Limit"), QRect(10, y, 80, 20), QStringLiteral("1000")));
    return root;
}

// Runs an action on the interface thread when the progress label is given a chosen count.
class AtCount : public QObject {
public:
    AtCount(int count, std::function<void()> action)
        : m_count(QString::number(count)), m_action(std::move(action))
    {
    }
    bool armed = true;

    bool eventFilter(QObject *, QEvent *e) override
    {
        auto *m = platform::asWindowMessage(e);
        if (armed && m && m->message() == WM_SENDTOWND && m->wParam == MT_SET_VALUE) {
            const auto *args = reinterpret_cast<const MessageArgs *>(m->lParam);
            if (args->Target == u"Prog" && args->Value == m_count)
                m_action();
        }
        return false;
    }

private:
    QString m_count;
    std::function<void()> m_action;
};

} // namespace

class TestProgress : public QObject, public PanelCase {
    Q_OBJECT

    int scalar(const QString &sql)
    {
        CADORecordset rs(&db->db());
        if (!rs.OpenQuery(sql) || rs.GetRecordCount() < 1)
            return -1;
        return rs.GetFieldTextAt(0, 0, 0).toInt();
    }

    bool finished(CProgress *bar) { return WaitInEventLoop([bar] { return !bar->IsRunning(); }, 60000); }

private slots:
    void init()
    {
        QVERIFY(startCase());
        // Every record's statements commit on their own: without waiting for the disk at each
        // commit the suite takes seconds, not minutes, on a busy machine.
        for (const char *sql : {
                 "PRAGMA synchronous=OFF",
                 "create table Job(ID integer primary key, NAME varchar(20), Done integer default 0)",
                 "create table JobLog(ID integer, Kind varchar(10))",
                 "with recursive n(i) as (select 1 union all select i+1 from n where i<250) "
                 "insert into Job(ID,NAME) select i, 'Job '||i from n",
             })
            QVERIFY2(db->execute(QString::fromLatin1(sql)), sql);
        db->gateway().DataService().SetHandler(REQ_QUERY, countingQuery);
        pageQueries = 0;
    }
    void cleanup() { finishCase(); }

    void jobEnds_data()
    {
        QTest::addColumn<QString>("countSql");
        QTest::addColumn<QString>("itemSql");
        QTest::addColumn<QString>("finishSql");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("pages"); // page statements read
        QTest::addColumn<int>("ok");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("box");

        // A page with records to do is read again (the job's statements may have taken them out
        // of the page statement's set), a page of records all done moves on; the job ends once it
        // has run the records it counted.
        const JobDesign plain;
        QTest::newRow("250 records, 3 pages") << plain.countSql << plain.itemSql << QString()
                                              << "1000" << 5 << 250 << 0 << "进度全部完成" << "";
        QTest::newRow("window parameter") << "select count(*) as Count from Job where ID<=?Limit"
                                          << plain.itemSql << QString() << "150" << 3 << 150 << 0
                                          << "进度全部完成" << "";
        QTest::newRow("count 0: no page") << "select count(*) as Count from Job where ID<0"
                                          << plain.itemSql << "insert into JobLog(ID,Kind) values(0,'end')"
                                          << "1000" << 0 << 0 << 0 << "进度全部完成" << "";
        // No statement to run: every record fails, and the end says so once.
        QTest::newRow("no record statement") << plain.countSql << QString() << QString() << "1000"
                                             << 5 << 0 << 250 << "进度完成,0条成功,250条失败"
                                             << "250条记录处理失败";
        QTest::newRow("final statement fails") << plain.countSql << plain.itemSql
                                               << "insert into Missing values(1)" << "1000" << 5
                                               << 250 << 0 << "最后处理失败" << "";
        QTest::newRow("count without its column") << "select 1 as N" << plain.itemSql << QString()
                                                  << "1000" << 0 << 0 << 0
                                                  << "计算范围的语句没有返回COUNT列,进度没有开始"
                                                  << "计算范围的语句没有返回COUNT列,进度没有开始";
        // A record statement that names a value where none can stand is refused alike for every
        // record: the job stops at the first and says why once.
        QTest::newRow("refused record statement")
            << plain.countSql << "update Job set Done=Done+1 where \"?ID\"=1" << QString() << "1000" << 1 << 0 << 1
            << "进度终止" << "参数?ID位于带引号的名称中,值不能放在那里,语句未执行";
        QTest::newRow("unfilled count parameter")
            << "select count(*) as Count from Job where ID<?Nobody" << plain.itemSql << QString()
            << "1000" << 0 << 0 << 0 << "正在查询计算范围......" << "参数替换不全,命令执行退出";
    }

    void jobEnds()
    {
        QFETCH(QString, countSql);
        QFETCH(QString, itemSql);
        QFETCH(QString, finishSql);
        QFETCH(QString, limit);
        QFETCH(int, pages);
        QFETCH(int, ok);
        QFETCH(int, failed);
        QFETCH(QString, tip);
        QFETCH(QString, box);

        JobDesign job;
        job.countSql = countSql;
        job.itemSql = itemSql;
        job.finishSql = finishSql;
        HostedPanel panel(*db, HostedPanel::Sheet, *progressWindow(job));
        QVERIFY(panel.isValid());
        panel.setValue(QStringLiteral("Limit"), limit);
        auto *bar = panel.control<CProgress>(QStringLiteral("P"));
        QVERIFY(bar);
        QCOMPARE(panel.send(MT_RUN_NEW, QStringLiteral("P")), 1);
        QVERIFY(finished(bar));

        QCOMPARE(int(pageQueries), pages);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Job where Done=1")), ok);
        QCOMPARE(scalar(QStringLiteral("select max(Done) from Job")), ok > 0 ? 1 : 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from JobLog where Kind='ok'")), ok);
        QCOMPARE(scalar(QStringLiteral("select count(*) from JobLog where Kind='fail'")), failed);
        QCOMPARE(panel.value(QStringLiteral("Tip")), tip);
        QCOMPARE(bar->SuccessCount(), ok);
        QCOMPARE(bar->FailureCount(), failed);
        if (ok > 0) {
            QCOMPARE(panel.value(QStringLiteral("Prog")), QString::number(ok));
            QCOMPARE(panel.value(QStringLiteral("Ok")), QString::number(ok));
            QCOMPARE(bar->value(), ok * 1000 / bar->Total());
        }
        if (failed > 0)
            QCOMPARE(panel.value(QStringLiteral("Bad")), QString::number(failed));
        if (pages > 0)
            QCOMPARE(panel.value(QStringLiteral("Range")), QString::number(bar->Total()));
        if (!finishSql.isEmpty() && pages == 0)
            QCOMPARE(scalar(QStringLiteral("select count(*) from JobLog where Kind='end'")), 1);
        QCOMPARE(prompt->texts(), box.isEmpty() ? QStringList() : QStringList{box});
    }

    // A record's values and the window's reach the statements as values: a name holding a
    // built-in's text is stored as that text.
    void recordValuesStayValues()
    {
        for (const char *sql : {"update Job set NAME='CurUser()' where ID=1",
                                "update Job set NAME='PageIndex()' where ID=2",
                                "update Job set NAME='it''s ?Limit' where ID=3"})
            QVERIFY2(db->execute(QString::fromLatin1(sql)), sql);
        JobDesign job;
        job.countSql = QStringLiteral("select count(*) as Count from Job where ID<=?Limit");
        job.itemSql = QStringLiteral("insert into JobLog(ID,Kind) values(?ID,?NAME)");
        job.finishSql = QStringLiteral("insert into JobLog(ID,Kind) values(0,?Limit)");
        HostedPanel panel(*db, HostedPanel::Sheet, *progressWindow(job));
        QVERIFY(panel.isValid());
        panel.setValue(QStringLiteral("Limit"), QStringLiteral("3"));
        auto *bar = panel.control<CProgress>(QStringLiteral("P"));
        QVERIFY(bar);
        QCOMPARE(panel.send(MT_RUN_NEW, QStringLiteral("P")), 1);
        QVERIFY(finished(bar));
        QCOMPARE(bar->SuccessCount(), 3);
        CADORecordset rs(&db->db());
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID, Kind from JobLog where Kind<>'ok' order by ID")));
        QStringList rows;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            rows << rs.GetFieldTextAt(0, 0, 0) + u'|' + rs.GetFieldTextAt(1, 0, 0);
        QCOMPARE(rows, (QStringList{"0|3", "1|CurUser()", "2|PageIndex()", "3|it's ?Limit"}));
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // A page size of 0 or below pages nothing: the job runs one page of every record.
    void pageSizeWithoutPaging_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("0") << 0;
        QTest::newRow("negative") << -7;
    }

    void pageSizeWithoutPaging()
    {
        QFETCH(int, pageSize);
        HostedPanel panel(*db, HostedPanel::Sheet, *progressWindow(JobDesign()));
        QVERIFY(panel.isValid());
        auto *bar = panel.control<CProgress>(QStringLiteral("P"));
        QVERIFY(bar);
        bar->PageSize = pageSize;
        QCOMPARE(panel.send(MT_RUN_NEW, QStringLiteral("P")), 1);
        QVERIFY(finished(bar));
        QCOMPARE(bar->SuccessCount(), 250);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Job where Done=1")), 250);
        QCOMPARE(panel.value(QStringLiteral("Tip")), QStringLiteral("进度全部完成"));
    }

    void secondStartIsRefused()
    {
        HostedPanel panel(*db, HostedPanel::Sheet, *progressWindow(JobDesign()));
        auto *bar = panel.control<CProgress>(QStringLiteral("P"));
        QVERIFY(bar);
        QCOMPARE(panel.send(MT_RUN_NEW, QStringLiteral("P")), 1);
        // The worker waits for its first report until this thread turns its event loop.
        QCOMPARE(panel.send(MT_RUN_NEW, QStringLiteral("P")), 0);
        QCOMPARE(panel.send(MT_CONTINUE, QStringLiteral("P")), 0);
        QCOMPARE(prompt->texts(), (QStringList{"进度正在进行中", "进度正在进行中"}));
        QVERIFY(finished(bar));
        QCOMPARE(scalar(QStringLiteral("select count(*) from Job where Done=1")), 250);
        QCOMPARE(scalar(QStringLiteral("select max(Done) from Job")), 1);
    }

    // Stopped after the 130th record (inside the second page), continued: the second page is
    // queried again and only its records not yet done run. (The first page is read twice: once
    // to run it, once to see that none of its records is left to do.)
    void stopAndContinueRunEachRecordOnce()
    {
        QPointer<CProgress> bar;
        AtCount stopper(130, [&] { SendMessage(bar, WM_DATACHANGE, MT_STOP, 0); });
        HostedPanel panel(*db, HostedPanel::Sheet, *progressWindow(JobDesign()), 7, &stopper);
        bar = panel.control<CProgress>(QStringLiteral("P"));
        QVERIFY(bar);
        QCOMPARE(panel.send(MT_RUN_NEW, QStringLiteral("P")), 1);
        QVERIFY(finished(bar));
        QCOMPARE(panel.value(QStringLiteral("Tip")), QStringLiteral("进度终止"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from Job where Done=1")), 130);
        QCOMPARE(bar->CurrentPage(), 2);
        QCOMPARE(int(pageQueries), 3);

        stopper.armed = false;
        QCOMPARE(panel.send(MT_CONTINUE, QStringLiteral("P")), 1);
        QVERIFY(finished(bar));
        // The second page twice (its rest, then nothing left), the third once (the count is reached).
        QCOMPARE(int(pageQueries), 6);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Job where Done=1")), 250);
        QCOMPARE(scalar(QStringLiteral("select max(Done) from Job")), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from JobLog where Kind='ok'")), 250);
        QCOMPARE(panel.value(QStringLiteral("Prog")), QStringLiteral("250"));
        QCOMPARE(panel.value(QStringLiteral("Tip")), QStringLiteral("进度全部完成"));
        QCOMPARE(bar->value(), 1000);
        QVERIFY(prompt->boxes.isEmpty());
    }

    // A continue on a bar that never ran has no pages: only the final step.
    void continueWithoutRunOnlyFinishes()
    {
        JobDesign job;
        job.finishSql = QStringLiteral("insert into JobLog(ID,Kind) values(0,'end')");
        HostedPanel panel(*db, HostedPanel::Sheet, *progressWindow(job));
        auto *bar = panel.control<CProgress>(QStringLiteral("P"));
        QVERIFY(bar);
        QCOMPARE(panel.send(MT_CONTINUE, QStringLiteral("P")), 1);
        QVERIFY(finished(bar));
        QCOMPARE(int(pageQueries), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from JobLog where Kind='end'")), 1);
        QCOMPARE(panel.value(QStringLiteral("Tip")), QStringLiteral("进度全部完成"));
        QCOMPARE(bar->value(), 0);
    }

    // The window goes while its job runs: the bar's destructor ends the worker, which was waiting
    // on a report, and nothing more runs.
    void closingMidJobIsClean()
    {
        {
            QEventLoop loop;
            AtCount watch(20, [&] { loop.quit(); });
            HostedPanel panel(*db, HostedPanel::Sheet, *progressWindow(JobDesign()), 7, &watch);
            QVERIFY(panel.control<CProgress>(QStringLiteral("P")));
            QCOMPARE(panel.send(MT_RUN_NEW, QStringLiteral("P")), 1);
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            loop.exec();
            // The worker now waits on its next report: the window goes from under it.
        }
        const int done = scalar(QStringLiteral("select count(*) from Job where Done=1"));
        QVERIFY2(done >= 20 && done <= 21, qPrintable(QString::number(done)));
        QTest::qWait(50);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Job where Done=1")), done);
        QCOMPARE(scalar(QStringLiteral("select max(Done) from Job")), 1);
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
