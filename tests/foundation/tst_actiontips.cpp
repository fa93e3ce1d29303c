/*
 * Checks how a list of tips decides whether an action may go on. The tests build small VERIFY
 * documents, run them, and compare the returned flag with the boxes recorded by ScriptedPrompt.
 * Script statements take their values from a FakePanel, while SQL statements go through the query
 * handler installed in init(), which records the request and answers with a prepared reply. A test
 * therefore sets up the reply and the panel before it runs the list.
 */
#include "FakePanel.h"
#include "foundation/ActionTips.h"
#include "foundation/QueryRequest.h"
#include "foundation/Session.h"
#include "tests/common/ScriptedPrompt.h"

#include <QTest>

namespace {

// Only the statement is escaped. The contents go as they are into a single-quoted attribute, so
// they must not hold an apostrophe, an ampersand or a less-than sign. The statement is filled in
// last, so a percent sign in it cannot be taken for a place marker.
QString row(const QString &statement, int time, int condition, int type, int engine,
            const QString &contents = QStringLiteral("继续吗?"))
{
    return QStringLiteral("<ITEM TIME='%1' TIPCONDITION='%2' TIPTYPE='%3' TIPCONTENTS='%4' "
                          "ENGINE='%5'>%6</ITEM>")
        .arg(time)
        .arg(condition)
        .arg(type)
        .arg(contents)
        .arg(engine)
        .arg(statement.toHtmlEscaped());
}

QString tips(const QStringList &rows)
{
    return "<VERIFY>" + rows.join(QString()) + "</VERIFY>";
}

// A record-set document with one column COUNT and the given rows.
QString countDocument(const QStringList &values)
{
    // With no values the document keeps its column description but has no ROW, which the "no
    // records" cases need.
    QString doc = "<DATA><FIELD><COL TYPE=\"3\" ATTR=\"0\">COUNT</COL></FIELD>";
    for (const QString &v : values)
        doc += "<ROW><COUNT>" + v + "</COUNT></ROW>";
    return doc + "</DATA>";
}

} // namespace

class TestActionTips : public QObject {
    Q_OBJECT
private:
    FakeMainWindow *m_main = nullptr;
    QStringList m_queries;
    QueryReply m_reply;
    // When true, the handler reports failure although it has already recorded the query and copied
    // the reply.
    bool m_sendFails = false;

private slots:
    // Runs before each data row, so queries and reply settings do not carry over.
    void init()
    {
        m_main = new FakeMainWindow;
        g_hMainWnd = m_main;
        m_queries.clear();
        m_reply = QueryReply();
        m_sendFails = false;
        // m_reply is read only when a query arrives, so a test can fill it after init(). The page
        // size is kept in the record: "select 0" with one record per page becomes "select 0 #1".
        SetQueryRequestHandler([this](const QString &sql, int pageSize, QueryReply *reply) {
            m_queries.append(sql + " #" + QString::number(pageSize));
            *reply = m_reply;
            return !m_sendFails;
        });
    }
    void cleanup()
    {
        // The global handler captures this object, so it must not stay installed after the test.
        SetQueryRequestHandler(nullptr);
        delete m_main;
    }

    void emptyListGoesOn()
    {
        ScriptedPrompt prompt;
        QVERIFY(RunActionTips(QString(), nullptr));
        QVERIFY(prompt.boxes.isEmpty());
        QVERIFY(m_queries.isEmpty());
    }

    // The panel answers qty = 150. Answers are given to the boxes in order.
    void scriptRows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("boxes");
        const QString ask = "提示:继续吗?";
        const QString warn = "警告:继续吗?";
        // 150>100 holds, so the question appears. No ends the list at once; Yes moves on to a
        // warning, which stops the action by itself. Both cases return false, so only the boxes
        // tell them apart.
        QTest::newRow("question, No stops")
            << tips({row("?qty>100", 9, 1, 0, 0), row("1", 9, 1, 1, 0)})
            << QList<int>{platform::IDNO} << false << QStringList{ask};
        QTest::newRow("question, Yes runs the next row")
            << tips({row("?qty>100", 9, 1, 0, 0), row("1", 9, 1, 1, 0)})
            << QList<int>{platform::IDYES} << false << QStringList{ask, warn};
        QTest::newRow("condition 0 on false")
            << tips({row("?qty>200", 9, 0, 1, 0)}) << QList<int>{} << false << QStringList{warn};
        QTest::newRow("condition 0 not on true")
            << tips({row("?qty>100", 9, 0, 1, 0)}) << QList<int>{} << true << QStringList{};
        // 1/4 is 0.25 in script but counts as the whole number 0, so condition 0 prompts.
        QTest::newRow("fraction reads as 0")
            << tips({row("1/4", 9, 0, 1, 0)}) << QList<int>{} << false << QStringList{warn};
        // Conditions 2 and 3 look at records, not at the value. A script yields no records, so 3
        // prompts even though the value is 1.
        QTest::newRow("script never has records: 2 never prompts")
            << tips({row("1", 9, 2, 1, 0)}) << QList<int>{} << true << QStringList{};
        QTest::newRow("script never has records: 3 always prompts")
            << tips({row("1", 9, 3, 1, 0)}) << QList<int>{} << false << QStringList{warn};
        QTest::newRow("other condition never prompts")
            << tips({row("1", 9, 4, 1, 0)}) << QList<int>{} << true << QStringList{};
        QTest::newRow("other tip type shows nothing")
            << tips({row("1", 9, 1, 2, 0)}) << QList<int>{} << true << QStringList{};
        QTest::newRow("other moment not run")
            << tips({row("1", 1, 1, 1, 0)}) << QList<int>{} << true << QStringList{};
        QTest::newRow("engine 2 stops")
            << tips({row("1", 9, 1, 1, 2)}) << QList<int>{} << false << QStringList{};
        QTest::newRow("script error stops")
            << tips({row("nosuch(", 9, 1, 1, 0)}) << QList<int>{} << false << QStringList{};
        // The closing VERIFY tag is missing, so even the complete row inside is not run.
        QTest::newRow("unreadable list goes on")
            << "<VERIFY>" + row("1", 9, 1, 1, 0) << QList<int>{} << true << QStringList{};
    }
    void scriptRows()
    {
        QFETCH(QString, list);
        QFETCH(QList<int>, answers);
        QFETCH(bool, goesOn);
        QFETCH(QStringList, boxes);
        ScriptedPrompt prompt;
        for (int a : answers)
            prompt.answers.enqueue(a);
        FakePanel panel;
        panel.values = {{"qty", "150"}};
        QCOMPARE(RunActionTips(list, &panel), goesOn);
        QStringList shown;
        for (const ScriptedPrompt::Box &b : prompt.boxes) {
            shown.append(b.caption + ":" + b.text);
            // The mask leaves only the button set, so icon bits do not matter to the comparison.
            QCOMPARE(b.style & platform::MB_TYPEMASK,
                     unsigned(b.caption == "提示" ? platform::MB_YESNO : platform::MB_OK));
        }
        QCOMPARE(shown, boxes);
    }

    void unfilledParameterStopsSilently()
    {
        // The panel has no values, so qty stays unanswered and the action is refused without a
        // box. The reason goes to the main window together with the statement as written.
        ScriptedPrompt prompt;
        FakePanel panel;
        QVERIFY(!RunActionTips(tips({row("?qty>100", 9, 1, 1, 0)}), &panel));
        QVERIFY(prompt.boxes.isEmpty());
        QCOMPARE(m_main->debugTexts,
                 QStringList({QStringLiteral("参数替换不全,请检查参数设置\r\n?qty>100")}));
    }

    // SQL row "select count(*) from t where code='?code'" with the panel's code = "A'1".
    void sqlRows_data()
    {
        QTest::addColumn<int>("condition");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("recordCount");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<int>("boxes");
        // Conditions 0 and 1 judge the count itself, 2 and 3 whether records came back. A count of
        // "0" in one record therefore prompts under 2 but not under 1.
        QTest::newRow("count 2 warns") << 1 << QStringList{"2"} << 1 << false << 1;
        QTest::newRow("count 0 goes on") << 1 << QStringList{"0"} << 1 << true << 0;
        QTest::newRow("records prompt whatever the value") << 2 << QStringList{"0"} << 1 << false << 1;
        QTest::newRow("no records, condition 2") << 2 << QStringList{} << 0 << true << 0;
        QTest::newRow("no records, condition 3") << 3 << QStringList{} << 0 << false << 1;
        QTest::newRow("no rows read as 0") << 0 << QStringList{} << 0 << false << 1;
    }
    void sqlRows()
    {
        QFETCH(int, condition);
        QFETCH(QStringList, rows);
        QFETCH(int, recordCount);
        QFETCH(bool, goesOn);
        QFETCH(int, boxes);
        ScriptedPrompt prompt;
        FakePanel panel;
        panel.values = {{"code", "A'1"}};
        m_reply.Status = 1;
        m_reply.DataXml = countDocument(rows);
        m_reply.RecordCount = recordCount;
        QCOMPARE(RunActionTips(tips({row("select count(*) from t where code='?code'", 9, condition,
                                         1, 1)}),
                               &panel),
                 goesOn);
        // The control value went in as an SQL literal, with one record per page.
        QCOMPARE(m_queries, QStringList({"select count(*) from t where code='A''1' #1"}));
        QCOMPARE(prompt.boxes.size(), boxes);
    }

    void failedQueryStops_data()
    {
        QTest::addColumn<bool>("sendFails");
        QTest::addColumn<int>("status");
        QTest::newRow("send fails") << true << 1;
        QTest::newRow("status 0") << false << 0;
        QTest::newRow("status 2") << false << 2;
    }
    void failedQueryStops()
    {
        QFETCH(bool, sendFails);
        QFETCH(int, status);
        ScriptedPrompt prompt;
        m_sendFails = sendFails;
        m_reply.Status = status;
        // A count of 0 under condition 1 would let the action go on, so the false result can only
        // come from the failed query.
        m_reply.DataXml = countDocument({"0"});
        QVERIFY(!RunActionTips(tips({row("select 0", 9, 1, 1, 1)}), nullptr));
        QVERIFY(prompt.boxes.isEmpty());
    }

    void emptySqlStatementStops()
    {
        // Unlike an empty list, an empty statement refuses the action, and does so before a query
        // is sent.
        QVERIFY(!EvaluateTip(QString(), 1, 1, "x", 1, nullptr));
        QVERIFY(m_queries.isEmpty());
    }

    void moments_data()
    {
        QTest::addColumn<int>("moment");
        QTest::addColumn<bool>("runs");
        for (int m : {0, 1, 2, 3, 4, 9})
            QTest::addRow("moment %d", m) << m << true;
        // The row's TIME equals the moment asked for, so these rows are left out because of the
        // moment itself, not a mismatch.
        for (int m : {-1, 5, 8, 10})
            QTest::addRow("moment %d", m) << m << false;
    }
    void moments()
    {
        QFETCH(int, moment);
        QFETCH(bool, runs);
        ScriptedPrompt prompt;
        // The row is a warning whose condition holds, so running it stops the action: moment 9
        // gives false and one box, moment 5 gives true and none.
        QCOMPARE(RunTips(moment, tips({row("1", moment, 1, 1, 0)}), nullptr), !runs);
        QCOMPARE(prompt.boxes.size(), runs ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestActionTips)
#include "tst_actiontips.moc"
