// The panel's further actions on real windows over a system database: the fuzzy filter (refused
// when its pattern is left empty, typed values kept as values, the condition kept for later
// refreshes and put into the macros of a statement that pages itself), the Enter order, the
// mirror to namesakes and the description of a detail grid.
#include "controls/CEditCh.h"
#include "data/CGetData.h"
#include "grid/CGridCtrl.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/HostedPanel.h"

#include <QTest>

namespace {

// The window data replies that reach a window: how many rows each holds.
class ReplyWatch : public QObject {
public:
    // One entry per data reply in order of arrival. Tests clear it after the window has opened, so
    // the opening reply does not count.
    QList<int> recordCounts;
    // Watches without interfering: false lets the event go on to its receiver.
    bool eventFilter(QObject *, QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        // lParam points to the reply while the message is being delivered, so the rows are counted
        // here and the pointer is not kept. A reply that holds field descriptions but no rows
        // counts as 0.
        if (m && m->message() == WM_SOCKETRET && int(m->wParam) == RT_DATA && m->lParam)
            recordCounts << int(reinterpret_cast<const CGetData *>(m->lParam)->DataXml.count(u"<ROW"));
        return false;
    }
};

// Edits are 80 wide and the callers place them 90 apart, so they do not overlap. An order of -1
// leaves the edit out of the Enter sequence.
std::unique_ptr<CDlgFile1> edit(const QString &name, int x, int enterOrder = -1)
{
    auto r = design::Control(3, name, QRect(x, 10, 80, 22));
    r->Int5 = enterOrder;
    r->Ext2 = 1;
    return r;
}

// Window W over table P: the search box E0 and the edits NAME and CITY bound to its columns.
std::unique_ptr<CDlgFile1> personWindow(const QString &sql)
{
    // Str3 takes the statement, Str4 the table and Str5 the name of its key column.
    auto root = design::Window(QStringLiteral("W"), 500, 300);
    root->Str3 = sql;
    root->Str4 = QStringLiteral("P");
    root->Str5 = QStringLiteral("ID");
    // E0 matches no column of P, so loading a record leaves it alone and it can hold the search
    // text.
    root->Children.push_back(edit(QStringLiteral("E0"), 10));
    root->Children.push_back(edit(QStringLiteral("NAME"), 100));
    root->Children.push_back(edit(QStringLiteral("CITY"), 190));
    return root;
}

// Filters the log by the window's name and keeps its order, so last() is the latest request of the
// window. Callers must know that there is at least one.
QList<QueryLog::Query> windowQueries()
{
    QList<QueryLog::Query> out;
    for (const QueryLog::Query &q : QueryLog::queries())
        if (q.ctrlName == QLatin1String("W"))
            out << q;
    return out;
}

} // namespace

// The database db and the scripted prompt come from PanelCase; startCase() and finishCase() frame
// each data row, so no row sees the table or windows of another.
class TestPanelActions : public QObject, public PanelCase {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(startCase());
        // The statements hold Chinese text, so they are converted from UTF-8; a Latin-1 conversion
        // would store other names than the tests compare with. 张三 has the lowest id and is what an
        // unfiltered window shows first.
        for (const char *sql : {"create table P(ID int primary key, NAME varchar(20), CITY varchar(20))",
                                "insert into P values(1,'张三','北京'),(2,'李四','上海'),(3,'王五','上海')"})
            QVERIFY2(db->execute(QString::fromUtf8(sql)), sql);
    }
    void cleanup()
    {
        finishCase();
    }

    // The name column tells what the NAME edit shows afterwards. If the quotes in "x' OR '1'='1"
    // ended the value, the condition would match all three rows; 0 records proves it stayed text.
    // With no row in the reply the edit keeps 张三.
    void fuzzyFilter_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("records"); // rows in the reply; -1: no request sent
        QTest::addColumn<QString>("name");
        const QString plain = QStringLiteral("select * from P order by ID");
        const QString paged = QStringLiteral("select * from P WhereFilter() order by ID limit PageSize()");
        QTest::newRow("empty pattern refused") << plain << "" << 0 << -1 << "张三";
        QTest::newRow("quotes stay in the value") << plain << "x' OR '1'='1" << 1 << 0 << "张三";
        QTest::newRow("matching row shown") << plain << "李" << 1 << 1 << "李四";
        QTest::newRow("paged statement") << paged << "五" << 1 << 1 << "王五";
    }
    void fuzzyFilter()
    {
        QFETCH(QString, sql);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(int, records);
        QFETCH(QString, name);
        // Set up before the panel so that the query made while the window opens is logged too.
        QueryLog log(db->gateway());
        ReplyWatch replies;
        HostedPanel panel(*db, HostedPanel::Popup, *personWindow(sql), 7, &replies);
        QVERIFY(panel.isValid());
        // The starting record. Rows that expect another name afterwards prove that the filtered
        // reply reached the edits.
        QCOMPARE(panel.value(QStringLiteral("NAME")), QStringLiteral("张三"));
        // Counted after opening, so that a refused filter can be shown to add no query.
        const int before = int(windowQueries().size());
        replies.recordCounts.clear();
        panel.setValue(QStringLiteral("E0"), typed);

        // ?E0 stands for the text of control E0: typing 五 turns the pattern into NAME like '%五%'.
        // The reply is checked straight after this call without running the event loop, so it has
        // to arrive before send returns.
        QCOMPARE(panel.send(MT_FUZZY_FILTER, QStringLiteral("W"), QStringLiteral("NAME like '%?E0%'")),
                 result);
        // The refused case ends here: one warning, no new query, and nothing sent whose filter
        // could be checked.
        if (records < 0) {
            QCOMPARE(prompt->texts(), QStringList{"模糊查询不能为空"});
            QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));
            QCOMPARE(windowQueries().size(), before);
            return;
        }
        QVERIFY(prompt->boxes.isEmpty());
        QCOMPARE(replies.recordCounts, QList<int>{records});
        QCOMPARE(panel.value(QStringLiteral("NAME")), name);
        const QueryLog::Query sent = windowQueries().last();
        // Just the start is compared, since the rest depends on how the typed value was quoted.
        QVERIFY(sent.filter.contains(QStringLiteral("NAME like '%")));
        // A statement that pages itself goes as designed, the condition beside it: the data
        // service puts it where the designer wrote the placeholder.
        if (sql.contains(QStringLiteral("WhereFilter()"))) {
            QCOMPARE(sent.sql, sql);
            QCOMPARE(sent.filter, QStringLiteral("NAME like '%五%'"));
        }

        // The condition stays the window's filter for its later refreshes.
        panel.send(MT_REFRESH, QStringLiteral("W"));
        // The refresh brings no pattern of its own. Filter and statement must both equal those
        // sent before, for the plain and for the paged statement.
        QCOMPARE(windowQueries().last().filter, sent.filter);
        QCOMPARE(windowQueries().last().sql, sent.sql);
    }

    // The value sent is the order number being left. From 2 the search is for 3: B has it, gets
    // the focus, and the result is 0. With 0,1,0,2 there is no 3, so the focus goes to C, the last
    // control numbered 0, and the result is 1. With neither a 3 nor a 0 the focus stays and the
    // result is again 1.
    void enterOrder_data()
    {
        QTest::addColumn<QList<int>>("orders"); // of A, B, C, D
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("result");
        QTest::newRow("the next number") << QList<int>{1, 3, 2, -1} << "2" << "B" << 0;
        QTest::newRow("back to the last 0") << QList<int>{0, 1, 0, 2} << "2" << "C" << 1;
        QTest::newRow("nowhere to go") << QList<int>{1, 2, -1, -1} << "2" << "" << 1;
    }
    void enterOrder()
    {
        QFETCH(QList<int>, orders);
        QFETCH(QString, value);
        QFETCH(QString, focused);
        QFETCH(int, result);
        auto root = design::Window(QStringLiteral("W"), 500, 300);
        const QStringList names{"A", "B", "C", "D"};
        for (int i = 0; i < names.size(); ++i)
            root->Children.push_back(edit(names.at(i), 10 + 90 * i, orders.at(i)));
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        panel.window()->activateWindow();
        // Focus moves take effect in an active window, so the test waits for activation before it
        // notes the starting control.
        QVERIFY(QTest::qWaitForWindowActive(panel.window()));
        QWidget *start = QApplication::focusWidget();
        QCOMPARE(panel.send(MT_CHECK, QStringLiteral("W"), value), result);
        QWidget *now = QApplication::focusWidget();
        // An empty name means the focus must still be on the control that had it before the
        // message.
        if (focused.isEmpty())
            QCOMPARE(now, start);
        else
            QCOMPARE(now, panel.control(focused));
    }

    // The request is a list of key=source pairs: a plain name reads a control of the window,
    // Grid0:NAME reads that column in the grid's focused row, and an empty key is allowed. Results
    // come in the order of the request.
    void collectedValuesReadTheGridFocusRow()
    {
        auto root = personWindow(QStringLiteral("select * from P order by ID"));
        auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 50, 400, 150));
        grid->Str2 = QStringLiteral("select * from P WhereFilter() order by ID");
        grid->Str3 = QStringLiteral("P");
        grid->Str4 = QStringLiteral("ID");
        grid->Int5 = 20;
        root->Children.push_back(std::move(grid));
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        auto *rows = panel.control<CGridCtrl>(QStringLiteral("Grid0"));
        // The grid loads after the window, so the test waits for it. Four rows are the heading and
        // three records.
        QTRY_COMPARE_WITH_TIMEOUT(rows->GetRowCount(), 4, 30000);
        // Row 0 is the heading, so row 3 is 王五. His city is 上海, so the 北京 expected below can come
        // from the window's own CITY edit and not from the grid.
        rows->SetFocusCell(3, 1);
        panel.setValue(QStringLiteral("E0"), QStringLiteral("x"));
        MessageArgs args;
        args.Value = QStringLiteral("a=E0;b=Grid0:NAME;=CITY");
        // Value carries the request in and the answer out. SendMessage returns after the handler
        // is done, so a local MessageArgs is enough.
        QCOMPARE(SendMessage(panel.window(), WM_DATACHANGE, MT_COLLECT_VALUES, LPARAM(&args)), 1);
        QCOMPARE(args.Value, QStringLiteral("<Contents><ITEM KEY=\"a\">x</ITEM><ITEM KEY=\"b\">王五</ITEM>"
                                            "<ITEM KEY=\"\">北京</ITEM></Contents>"));
    }

    void mirrorSkipsItsSender()
    {
        auto root = design::Window(QStringLiteral("W"), 500, 300);
        root->Children.push_back(edit(QStringLiteral("X"), 10));
        root->Children.push_back(edit(QStringLiteral("X"), 100));
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        // Two controls share the name X, so they are told apart by their place in the list, which
        // follows the order of the design.
        const QList<CtrlEntry> &list = panel.panel().ControlList;
        MessageArgs args;
        args.Target = QStringLiteral("X");
        args.Value = QStringLiteral("同步");
        // Naming the first control as sender must keep it out of the update: it stays empty while
        // its namesake receives the text.
        args.Sender = list.at(0).control;
        QCOMPARE(SendMessage(panel.window(), WM_DATACHANGE, MT_SEND_TO_LIST, LPARAM(&args)), 1);
        QCOMPARE(qobject_cast<CEditCh *>(list.at(0).control)->text(), QString());
        QCOMPARE(qobject_cast<CEditCh *>(list.at(1).control)->text(), QStringLiteral("同步"));
    }

    // The last three rows each change one condition of the first. A description is given when the
    // grid is a detail grid, cascades and has a relation; lacking one of them gives 0.
    void detailGridDescription_data()
    {
        QTest::addColumn<int>("loading");
        QTest::addColumn<int>("cascade");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<int>("result");
        QTest::newRow("detail grid") << 1 << 1 << "PID=ID" << 1;
        QTest::newRow("master grid") << 0 << 1 << "PID=ID" << 0;
        QTest::newRow("no cascade") << 1 << 0 << "PID=ID" << 0;
        QTest::newRow("no relation") << 1 << 1 << "" << 0;
    }
    void detailGridDescription()
    {
        QFETCH(int, loading);
        QFETCH(int, cascade);
        QFETCH(QString, relation);
        QFETCH(int, result);
        auto root = design::Window(QStringLiteral("W"), 500, 300);
        auto grid = design::Grid(QStringLiteral("Lines"), loading);
        grid->Str3 = QStringLiteral("P");
        grid->Ext4 = cascade;
        grid->Str9 = relation;
        root->Children.push_back(std::move(grid));
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        // Set by hand, so the test needs no master record loaded first. Its ITEM must turn up
        // again inside FIELDITEM.
        panel.control<CGridCtrl>(QStringLiteral("Lines"))->KeyConditionText =
            QStringLiteral("<Contents><ITEM KEY=\"PID\">5</ITEM></Contents>");
        MessageArgs args;
        args.Value = QStringLiteral("Lines");
        QCOMPARE(SendMessage(panel.window(), WM_DATACHANGE, MT_COLLECT_GRID_LISTS, LPARAM(&args)),
                 result);
        // DATALIST is the grid's Str3, and the key condition appears without its outer Contents.
        // On refusal the text is emptied, so the grid name passed in does not remain there.
        QCOMPARE(args.Value, result ? QStringLiteral("<Contents><ID>7</ID><CTRLNAME>Lines</CTRLNAME>"
                                                     "<DATALIST>P</DATALIST><FIELDITEM><ITEM KEY=\"PID\">"
                                                     "5</ITEM></FIELDITEM></Contents>")
                                    : QString());
    }
};

QTEST_MAIN(TestPanelActions)
#include "tst_panelactions.moc"
