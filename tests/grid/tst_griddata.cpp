// The data side of the grid over real databases (SQLite file and the PostgreSQL fixture): page
// requests and paging, page replies and column formats, commands, record edits, row operations,
// the advanced filter and the matching of replies to requests. The owning panel is a small fake
// that routes messages to its grids and answers values, as the panel run-time does.
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/SessionContext.h"
#include "controls/RecordRows.h"
#include "grid/CAdvanceFilter.h"
#include "grid/CGridCtrl.h"
#include "grid/GridDataText.h"
#include "platform/Messages.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "foundation/ProcessFacts.h"
#include "foundation/SafeLiteral.h"

#include <QComboBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <limits>
#include <map>
#include <memory>

namespace {

// Gives 1000 pages at the grid's default of 100 rows a page, which is past the 100-page jumps and
// the 101-entry page list. Expected numbers written out in the tests (99901, "1000", the count of
// 15 in the advanced filter) depend on this value and have to change with it.
constexpr int kBigRows = 100000;
// Page 2 at 100 rows skips (2-1)*100 = 100 rows and starts at ID 101. ID inside OrderFilter() is
// the order used while the grid has no sort of its own; WhereFilter() is where the grid's filter
// goes.
const QString kPagedSql = QStringLiteral(
    "select * from goods WhereFilter() OrderFilter(ID) LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
// Carries the same WhereFilter() as the paged statement, so a filter narrows the count and the
// rows together. Tests read the resulting number from the control named by RecordCountName.
const QString kCountSql = QStringLiteral("select count(*) as Count from goods WhereFilter()");

// The panel around the grids: answers values from a table, keeps what the grids show in their
// page controls, routes commands to its grids by name and describes detail lists for deletes.
class FakePanel : public QWidget {
public:
    QMap<QString, QString> values;   // MT_GET_VALUE answers
    QMap<QString, QString> shown;    // MT_SET_VALUE with a target
    QMap<QString, QString> lists;    // MT_FILL_LIST
    QStringList totals;              // WM_DATACHANGE MT_SET_VALUE documents
    // Counts the MT_CLOSE messages, so a test can tell that the grid asked its window to close;
    // the fake itself closes nothing.
    int closes = 0;
    std::function<void()> onTotals;  // run when a totals document arrives

    // Looks at direct children only and takes the first whose Name matches, so a grid has to be
    // parented to the panel itself to be reached. Names are expected to be unique within a panel;
    // an unknown or empty name normally gives null, which event() takes as "not meant for a grid".
    CGridCtrl *grid(const QString &name) const
    {
        for (CGridCtrl *g : findChildren<CGridCtrl *>(QString(), Qt::FindDirectChildrenOnly))
            if (g->Name == name)
                return g;
        return nullptr;
    }

protected:
    // Handles a window message in a fixed order: close, detail description, routing to a grid by
    // name, then the panel's own answers. The result starts at 0, so a message that no branch
    // answers reports failure to its sender. Window messages end here, and other Qt events go on
    // to QWidget.
    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (!m)
            return QWidget::event(e);
        const int type = int(m->wParam);
        auto *args = reinterpret_cast<MessageArgs *>(m->lParam);
        m->result = 0;
        // Comes before the check for missing args, so a close request is counted even when it
        // carries none.
        if (type == MT_CLOSE) {
            ++closes;
            return true;
        }
        if (!args)
            return true;
        // Has to stand before the routing by name below. Target names the detail grid here, so the
        // general branch would hand the message to that grid instead of letting the panel describe
        // it.
        if (type == MT_COLLECT_GRID_LISTS) {
            // The description of a detail list for the cascading delete of its master record.
            CGridCtrl *detail = grid(args->Target);
            CGridCtrl *master = detail ? grid(detail->MastDataName) : nullptr;
            if (!detail || !master)
                return true;
            // The detail's relation text goes to the master as a request, and the master replaces
            // it with the values of its focus row. With OID=OID and the focus on order 2, the
            // fields become one ITEM with KEY OID and text 2, which limits the cascading delete to
            // that order's lines.
            MessageArgs keys;
            keys.Value = detail->RelationRegulation;
            SendMessage(master, WM_DATACHANGE, MT_COLLECT_VALUES, LPARAM(&keys));
            QDomDocument doc;
            doc.setContent(keys.Value);
            QString fields;
            // Values are escaped again because text() returns them unescaped and they are pasted
            // into a new document; a bare & or < in a key would make that document unreadable.
            for (QDomElement i = doc.documentElement().firstChildElement(); !i.isNull(); i = i.nextSiblingElement())
                fields += QStringLiteral("<ITEM KEY=\"%1\">%2</ITEM>").arg(i.attribute("KEY"), i.text().toHtmlEscaped());
            args->Value = QStringLiteral("<DETAIL><ID>-1</ID><CTRLNAME>%1</CTRLNAME><DATALIST>%2</DATALIST>"
                                         "<FIELDITEM>%3</FIELDITEM></DETAIL>")
                              .arg(detail->Name, detail->DataList, fields);
            return true;
        }
        // A message whose Target is a grid's name is passed on with the same args, so the grid
        // writes its answer straight into the sender's structure. Delivered is set whatever the
        // grid returns: it says that a receiver was found, while the result says whether the
        // command succeeded.
        if (CGridCtrl *target = grid(args->Target)) {
            m->result = SendMessage(target, m->message(), m->wParam, m->lParam);
            args->Delivered = 1;
            return true;
        }
        switch (type) {
        case MT_GET_VALUE:
            // The table is asked with contains(), so an empty string stored by a test is an answer
            // in its own right and differs from a name nobody knows. An entry here also wins over
            // a grid field of the same name.
            if (values.contains(args->Target)) {
                args->Value = values.value(args->Target);
                args->Delivered = 1;
                m->result = 1;
            } else {
                // A field name of a grid: the focus row's value.
                for (CGridCtrl *g : findChildren<CGridCtrl *>(QString(), Qt::FindDirectChildrenOnly)) {
                    // Grids without such a column are passed over, and so is a grid that has the
                    // column but returns 0; the first grid that answers ends the search.
                    if (g->FindFieldColumn(args->Target) < 0)
                        continue;
                    // A fresh structure with an empty Target makes the grid read its own focus row
                    // by the field name in Param. Sending the original args would carry the Target
                    // along and could bring the question back to the panel.
                    MessageArgs field;
                    field.Param = args->Target;
                    if (SendMessage(g, WM_DATACHANGE, MT_GET_VALUE, LPARAM(&field))) {
                        args->Value = field.Value;
                        args->Delivered = 1;
                        m->result = 1;
                        break;
                    }
                }
            }
            break;
        case MT_SET_VALUE:
            // An empty Target marks a totals document rather than a value for a control. It is
            // stored before onTotals runs, because that hook may delete the very grid that is
            // sending, and a test can still look at the document afterwards.
            if (args->Target.isEmpty()) {
                totals.append(args->Value);
                if (onTotals)
                    onTotals();
            } else
                shown[args->Target] = args->Value;
            m->result = 1;
            break;
        case MT_FILL_LIST:
            lists[args->Target] = args->Value;
            m->result = 1;
            break;
        default:
            break;
        }
        return true;
    }
};

// A tab page that says whether it is the one shown.
class CTabCtrlTemplate : public QWidget {
    Q_OBJECT
public:
    // Set by the test and read when the grid asks. It starts as false, so a grid on a new page
    // finds itself hidden.
    bool pageShown = false;

protected:
    // Answers MT_TAB_PAGE by writing "1" or "0" into the sender's args. Other window messages are
    // swallowed with no answer, and a message without args is left alone instead of being
    // dereferenced.
    bool event(QEvent *e) override
    {
        if (platform::WindowMessage *m = platform::asWindowMessage(e)) {
            if (m->wParam == MT_TAB_PAGE && m->lParam)
                reinterpret_cast<MessageArgs *>(m->lParam)->Value = pageShown ? "1" : "0";
            return true;
        }
        return QWidget::event(e);
    }
};

// One database per engine with the suite's tables, reached through the request path.
struct Database {
    // Declared before the gateway on purpose: members are destroyed in reverse order, so the
    // gateway and its connection are gone before the engine that provides the database.
    std::unique_ptr<DbTestEngine> engine;
    std::unique_ptr<CDataGateway> gateway;
    // Once set it stays, so later tests on the same engine get the same reason at once instead of
    // trying to open and fill the database again.
    QString failure;
};

// One request as the grid handed it to PostRequest. The request is a copy, so it can be run later,
// or twice, after the grid has moved on. The receiver is a guarded pointer that turns null when
// the receiver is destroyed, which the deliver helpers check before sending.
struct CapturedRequest {
    int tag;
    CSendData request;
    QPointer<QObject> receiver;
};

// A mouse move without buttons, delivered whether or not the pointer is already there.
void hover(QWidget *widget, const QPoint &point)
{
    // sendEvent delivers at once, so the grid's hover state is already up to date when this
    // returns and a click may follow directly.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

class TestGridData : public QObject {
    Q_OBJECT

private:
    // Keyed by engine name and kept for the whole run, because filling the 100000-row table for
    // each test would be slow. Tables therefore carry over between tests: those that use people,
    // orders or lines empty them first, and goods is to be left as it was filled. std::map is used
    // because Database holds move-only members.
    std::map<QString, Database> m_databases;
    // Set by DB_OR_SKIP and used by exec(), column(), run() and isPostgres(). A test must go
    // through the macro before it calls them; otherwise they would use the previous test's engine
    // or an entry with no gateway.
    QString m_engine;

    CDataGateway *open(const QString &engine, QString *reason);
    // Changes the database behind the grid's back, which is how tests prepare rows or alter a
    // record that the grid already shows. The result is false when the engine refuses the
    // statement.
    bool exec(const QString &sql) { return m_databases[m_engine].gateway->UseConnection()->Execute(sql); }
    bool isPostgres() const { return m_engine == QLatin1String("postgres"); }
    QStringList column(const QString &sql, const QString &field);
    CGridCtrl *makeGrid(FakePanel &panel, const QString &name);
    // A grid over the people table, keyed by ID, with that statement (not yet created).
    CGridCtrl *makePeopleGrid(FakePanel &panel, const QString &sql);
    // The master grid over the orders and its detail over their lines with that statement, in
    // the panel; the detail.
    CGridCtrl *makeOrdersAndLines(FakePanel &panel, const QString &detailSql, CGridCtrl **master);
    QStringList gridColumn(CGridCtrl &grid, const QString &field);
    QStringList rowNumbers(CGridCtrl &grid);
    std::unique_ptr<CGetData> run(CSendData request);
    void resetPeople();

private slots:
    void initTestCase_data();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pagesLargeTable();
    void headerSortMatchesSql();
    void requestRecordFields();
    void hiddenTabPageWaits();
    void missingParameterStops();
    void valuesFromOutsideStayValues_data();
    void valuesFromOutsideStayValues();
    void columnFormats();
    void advancedFilterCondition_data();
    void advancedFilterCondition();
    void advancedFilterDialogs();
    void advancedFilterThroughGrid();
    void addEditDelete();
    void savesCountByTheStatementValues_data();
    void savesCountByTheStatementValues();
    void windowValuesMatchFieldsInAnyCase();
    void refusals();
    void rowOperationRunsForItsRow();
    void masterDetail();
    void detailMissingParameterOneBoxAndPainted();
    void repliesMatchTheirRequests();
    void repliesSurviveTheGridClosing();
    void detailKeyHoldingItsOwnName();
    void pageList();
    void commandTable();
    void massSmsAnswersWhetherPosted_data();
    void massSmsAnswersWhetherPosted();
    void massSmsNeedsNumberFieldAndText_data();
    void massSmsNeedsNumberFieldAndText();
    void pageRowsAsTheDocumentGivesThem_data();
    void pageRowsAsTheDocumentGivesThem();
};

// Opens the row's database, or ends the test (RecordDatabaseUnavailable).
#define DB_OR_SKIP()                                                                               \
    QFETCH_GLOBAL(QString, engine);                                                                \
    m_engine = engine;                                                                             \
    QString failure;                                                                               \
    if (!open(engine, &failure))                                                                   \
        END_FOR_DATABASE(m_databases[engine].engine->isMissing(), failure);

void TestGridData::initTestCase_data()
{
    // Global data: each test function runs once for each of these rows. Tests that touch no
    // database skip themselves on the second engine, since a repeat would prove nothing new.
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

// Opens the engine on first use, creates and fills its tables, and from then on only switches to
// it. Returns null with the reason filled in when any step failed. The engine object exists even
// then, so DB_OR_SKIP can ask it whether the database is missing or the failure is a real one.
CDataGateway *TestGridData::open(const QString &engine, QString *reason)
{
    Database &db = m_databases[engine];
    if (!db.engine) {
        db.engine = std::make_unique<DbTestEngine>(engine);
        if (!db.engine->isValid()) {
            db.failure = db.engine->reason();
        } else {
            db.gateway = std::make_unique<CDataGateway>();
            if (!db.gateway->UseConnection()->Open(db.engine->connectionString())) {
                db.failure = db.gateway->UseConnection()->GetLastError();
            } else {
                const bool pg = db.engine->isPostgres();
                CDbConnection &c = db.gateway->DataService().Connection();
                // The two engines name their types differently, so the fmt table gets its double
                // and date columns through these words. The values inserted later are the same
                // text for both.
                const QString date = pg ? QStringLiteral("timestamp") : QStringLiteral("datetime");
                const QString dbl = pg ? QStringLiteral("double precision") : QStringLiteral("double");
                // NAME is built from (i * 7919) % 100000. As 7919 shares no factor with 100000,
                // the 100000 names are all different but run in another order than ID: row 1 is
                // G007919 and row 100000 is G000000. Sorting by NAME thus really reorders the rows
                // and has no ties. The largest product, 791900000, still fits a 32-bit integer.
                QStringList statements = {
                    QStringLiteral("create table goods (ID integer primary key, NAME varchar(20), QTY integer)"),
                    pg ? QStringLiteral("insert into goods select i, 'G' || lpad(((i * 7919) % 100000)::text, 6, '0'), i "
                                        "from generate_series(1, %1) as s(i)").arg(kBigRows)
                       : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                        "insert into goods select i, printf('G%06d', (i * 7919) % 100000), i from n")
                             .arg(kBigRows),
                    QStringLiteral("create table fmt (ID integer primary key, AMOUNT %1, PRICE %1, MADE %2, NOTE varchar(20))")
                        .arg(dbl, date),
                    QStringLiteral("insert into fmt values (1, 2, 2.5, '2024-03-05 13:45:10', 'x')"),
                    QStringLiteral("create table people (ID integer primary key, NAME varchar(40), QTY integer)"),
                    QStringLiteral("create table orders (OID integer primary key, TITLE varchar(20))"),
                    QStringLiteral("create table lines (LID integer primary key, OID integer, ITEM varchar(20))"),
                };
                // Stops at the first refused statement, since later ones build on it, and keeps
                // its text beside the engine's error so that the test log shows which one failed.
                for (const QString &s : statements)
                    if (!c.Execute(s)) {
                        db.failure = s + QStringLiteral(": ") + c.GetLastError();
                        break;
                    }
            }
        }
    }
    if (!db.failure.isEmpty()) {
        *reason = db.failure;
        return nullptr;
    }
    // Set on every successful open and not just the first, because the tests switch between
    // engines and cleanup() takes the gateway away after each one.
    g_process.DbKind = db.engine->isPostgres() ? 1 : 0;
    SetRequestGateway(db.gateway.get());
    return db.gateway.get();
}

void TestGridData::init()
{
    // Runs before every test row, so that a global value changed by one test does not leak into
    // the next.
    g_nNetSign = 0;
    // The decimals for a double column without a precision of its own: it is why PRICE 2.5 is
    // expected as "2.50" and the sum of HALF as "15.00".
    g_process.SoftPrecision = 2;
}

void TestGridData::cleanup()
{
    // Qt Test calls this after failed and skipped rows as well, so no request can reach the
    // previous engine's gateway before open() has chosen one again.
    SetRequestGateway(nullptr);
}

void TestGridData::cleanupTestCase()
{
    // Closes the gateways and engines here, while the test run is still active, instead of leaving
    // it to the destruction of the test object.
    m_databases.clear();
}

// Reads one field of every row straight from the database, without the grid, so that a test can
// compare what the grid shows with what is stored.
QStringList TestGridData::column(const QString &sql, const QString &field)
{
    CADORecordset rs(&m_databases[m_engine].gateway->DataService().Connection());
    QStringList values;
    // A failed query gives one marker text instead of an empty list, so it cannot pass for a query
    // that found no rows.
    if (!rs.OpenQuery(sql))
        return {QStringLiteral("<failed>")};
    while (!rs.IsEOF()) {
        QString v;
        rs.GetFieldString(field, v);
        values.append(v);
        rs.MoveNext();
    }
    return values;
}

// Returns a grid that is not created yet, so the test can set statement, key and windows before
// Create(). The panel owns it through setParent(), which also makes it the direct child that
// FakePanel::grid() looks for.
CGridCtrl *TestGridData::makeGrid(FakePanel &panel, const QString &name)
{
    auto *grid = new CGridCtrl(0, 0, 0, 0);
    grid->Name = name;
    // An arbitrary window number that requestRecordFields() expects to find again as Param in the
    // request.
    grid->OwnerWindowID = 7;
    grid->setParent(&panel);
    return grid;
}

// ID as the key field lets edits, deletes and replies find their row; DataList names the table
// that the saves write to.
CGridCtrl *TestGridData::makePeopleGrid(FakePanel &panel, const QString &sql)
{
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("people"));
    grid->SQLText = sql;
    grid->DataList = QStringLiteral("people");
    grid->DataKeyField = QStringLiteral("ID");
    return grid;
}

// The link is told from both sides: the master's RelationRegulation holds the detail's name, while
// the detail has GridType 1, names its master in MastDataName and pairs the key fields in its own
// RelationRegulation. Nothing is loaded here. The test refreshes the master, and the detail
// follows.
CGridCtrl *TestGridData::makeOrdersAndLines(FakePanel &panel, const QString &detailSql, CGridCtrl **master)
{
    *master = makeGrid(panel, QStringLiteral("master"));
    (*master)->SQLText = QStringLiteral("select * from orders order by OID");
    (*master)->DataList = QStringLiteral("orders");
    (*master)->DataKeyField = QStringLiteral("OID");
    (*master)->RelationRegulation = QStringLiteral("detail");
    (*master)->Create(QRect(0, 0, 300, 200), &panel);
    CGridCtrl *detail = makeGrid(panel, QStringLiteral("detail"));
    detail->GridType = 1;
    detail->SQLText = detailSql;
    detail->DataList = QStringLiteral("lines");
    detail->DataKeyField = QStringLiteral("LID");
    detail->MastDataName = QStringLiteral("master");
    detail->RelationRegulation = QStringLiteral("OID=OID");
    detail->Create(QRect(0, 200, 300, 200), &panel);
    return detail;
}

// Row 0 is the header, so data starts at row 1. A grid with no page yet has a row count of 0 and
// gives an empty list.
QStringList TestGridData::gridColumn(CGridCtrl &grid, const QString &field)
{
    QStringList values;
    for (int row = 1; row < grid.GetRowCount(); ++row)
        values.append(grid.GetFieldText(field, row));
    return values;
}

// Column 0 shows the number of the row within the whole result and not within the page: row 1 of
// page 2 reads 101.
QStringList TestGridData::rowNumbers(CGridCtrl &grid)
{
    QStringList values;
    for (int row = 1; row < grid.GetRowCount(); ++row)
        values.append(grid.GetItemText(row, 0));
    return values;
}

// Executes a request directly and hands back the reply without delivering it, so a test decides
// when, in which order and how often the grid gets it. The request is taken by value, which keeps
// the captured original unchanged by the execution.
std::unique_ptr<CGetData> TestGridData::run(CSendData request)
{
    return m_databases[m_engine].gateway->DataService().ExecuteRequest(&request, CurrentSession());
}

// Leaves exactly 250 people, which is three pages of 100, with QTY equal to ID and the name made
// from the same number. For i = 2 the piece reads ,(2, 'P002', 2): the padded name keeps text
// order equal to ID order, and only the first piece has no comma.
void TestGridData::resetPeople()
{
    exec(QStringLiteral("delete from people"));
    QString values;
    for (int i = 1; i <= 250; ++i)
        values += QStringLiteral("%1(%2, 'P%3', %2)").arg(i == 1 ? "" : ",").arg(i).arg(i, 3, 10, QChar('0'));
    QVERIFY(exec(QStringLiteral("insert into people values ") + values));
}

// ---------------------------------------------------------------------------------------------

void TestGridData::pagesLargeTable()
{
    DB_OR_SKIP();
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("goodsGrid"));
    grid->SQLText = kPagedSql;
    grid->CountSQLText = kCountSql;
    grid->DataList = QStringLiteral("goods");
    grid->DataKeyField = QStringLiteral("ID");
    grid->RecordCountName = QStringLiteral("count");
    grid->RecordPageName = QStringLiteral("pages");
    grid->CurPageName = QStringLiteral("page");
    grid->Create(QRect(0, 0, 600, 400), &panel);

    MessageArgs refresh;
    // The reply is handled inside SendMessage, so the page can be checked straight after it. This
    // holds for the tests that leave PostRequest as it is or pass through it.
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh)), LRESULT(1));
    // The header plus 100 data rows; the page size is the grid's default, as none is set here.
    QCOMPARE(grid->GetRowCount(), 101);
    QCOMPARE(grid->FieldNames, QStringList({"ID", "NAME", "QTY"}));
    QCOMPARE(rowNumbers(*grid).first(), QStringLiteral("1"));
    QCOMPARE(rowNumbers(*grid).last(), QStringLiteral("100"));
    QCOMPARE(gridColumn(*grid, "ID").last(), QStringLiteral("100"));
    QCOMPARE(panel.shown.value("count"), QStringLiteral("100000"));
    QCOMPARE(panel.shown.value("pages"), QStringLiteral("1000"));
    QCOMPARE(panel.shown.value("page"), QStringLiteral("1"));
    QStringList expected;
    // From page 1 the list offers 101 numbers and then the forward mark, because 1000 pages do not
    // fit into it.
    for (int p = 1; p <= 101; ++p)
        expected.append(QString::number(p));
    expected.append(QStringLiteral("...."));
    QCOMPARE(panel.lists.value("page"), PageListDocument(expected));
    // After a page arrives the focus stands on the first data row, in the first column after the
    // row numbers.
    QCOMPARE(grid->GetFocusCell(), (GridCellPos{1, 1}));

    // The last page.
    MessageArgs last;
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_LAST_PAGE, LPARAM(&last)), LRESULT(1));
    // Page 1000 starts after (1000-1)*100 = 99900 rows, hence 99901 as its first number. A further
    // step down is refused with 0, as there is no page 1001.
    QCOMPARE(grid->CurrentPage, 1000);
    QCOMPARE(grid->GetRowCount(), 101);
    QCOMPARE(rowNumbers(*grid).first(), QStringLiteral("99901"));
    QCOMPARE(rowNumbers(*grid).last(), QStringLiteral("100000"));
    QCOMPARE(gridColumn(*grid, "ID").first(), QStringLiteral("99901"));
    QCOMPARE(gridColumn(*grid, "ID").last(), QStringLiteral("100000"));
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_PAGE_DOWN, LPARAM(&last)), LRESULT(0));

    // "...." jumps 100 pages forward, "..." 100 back; a page outside the range does nothing.
    SendMessage(grid, WM_DATACHANGE, MT_FIRST_PAGE, LPARAM(&last));
    // MT_GOTO_PAGE does not carry the page itself: Value names the control, and the grid asks the
    // panel for its content. From page 1 the forward mark leads to 1 + 100 = 101, whose first row
    // is 100*100 + 1 = 10001.
    panel.values["page"] = QStringLiteral("....");
    MessageArgs go;
    go.Value = QStringLiteral("page");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_GOTO_PAGE, LPARAM(&go)), LRESULT(1));
    QCOMPARE(grid->CurrentPage, 101);
    QCOMPARE(rowNumbers(*grid).first(), QStringLiteral("10001"));
    panel.values["page"] = QStringLiteral("...");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_GOTO_PAGE, LPARAM(&go)), LRESULT(1));
    QCOMPARE(grid->CurrentPage, 1);
    // Just below the range, just above the 1000 pages, and no number at all. Each is answered with
    // 0 and leaves the current page as it was.
    for (const char *bad : {"0", "1001", "x"}) {
        panel.values["page"] = QString::fromLatin1(bad);
        QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_GOTO_PAGE, LPARAM(&go)), LRESULT(0));
        QCOMPARE(grid->CurrentPage, 1);
    }
    // The context menu's page commands.
    QVERIFY(grid->OnCommand(CGridCtrl::ID_GRID_NEXT_PAGE));
    QCOMPARE(grid->CurrentPage, 2);
    QCOMPARE(rowNumbers(*grid).first(), QStringLiteral("101"));
}

void TestGridData::headerSortMatchesSql()
{
    DB_OR_SKIP();
    FakePanel panel;
    panel.resize(700, 500);
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("goodsGrid"));
    grid->SQLText = kPagedSql;
    grid->CountSQLText = kCountSql;
    grid->Create(QRect(0, 0, 700, 500), &panel);
    panel.show();
    MessageArgs refresh;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh));
    // Sorting starts from page 2 so that the test also shows that a new order keeps the current
    // page.
    SendMessage(grid, WM_DATACHANGE, MT_PAGE_DOWN, LPARAM(&refresh));
    QCOMPARE(grid->CurrentPage, 2);

    // A click on the header cell chooses the column that the sort commands then work on. The panel
    // must be visible and laid out before the cell has a rectangle to click.
    const int col = grid->FindFieldColumn("NAME");
    QRect rect;
    QVERIFY(grid->GetCellRect(0, col, &rect));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, rect.center());

    QVERIFY(grid->OnCommand(CGridCtrl::ID_GRID_SORT_DESC));
    QCOMPARE(grid->SortText, QStringLiteral("NAME desc"));
    QCOMPARE(grid->CurrentPage, 2);
    // The expected page comes from SQL with the same limit and offset. The comparison is
    // dependable because no two names are equal; with ties the engine could return the tied rows
    // in any order.
    QCOMPARE(gridColumn(*grid, "NAME"),
             column("select NAME from goods order by NAME desc LIMIT 100 OFFSET 100", "NAME"));
    QVERIFY(grid->OnCommand(CGridCtrl::ID_GRID_SORT_ASC));
    QCOMPARE(grid->SortText, QStringLiteral("NAME"));
    QCOMPARE(gridColumn(*grid, "NAME"), column("select NAME from goods order by NAME LIMIT 100 OFFSET 100", "NAME"));

    // A paged statement without OrderFilter( cannot be sorted by the server: the flag and the
    // sort text change, nothing is sent.
    grid->SQLText = QStringLiteral("select * from goods order by ID LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
    int posted = 0;
    // Replaces the way out with a counter, so a request that should not be sent would be noticed
    // without touching the database.
    grid->Services().PostRequest = [&](int, CSendData &, QObject *) { ++posted; return 1; };
    QVERIFY(grid->OnCommand(CGridCtrl::ID_GRID_SORT_DESC));
    QCOMPARE(grid->SortText, QStringLiteral("NAME desc"));
    QCOMPARE(posted, 0);
}

void TestGridData::requestRecordFields()
{
    DB_OR_SKIP();
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("g1"));
    // Holds a user built-in beside the filter, order and page placeholders, to show which of them
    // the grid fills for itself and which it leaves standing.
    grid->SQLText = QStringLiteral("select * from goods where NAME <> UserName() AndFilter() OrderFilter(ID) "
                                   "LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
    grid->CountSQLText = kCountSql;
    grid->DataList = QStringLiteral("goods");
    grid->SumField = QStringLiteral("合计-QTY");
    grid->AvgField = QStringLiteral("平均-QTY");
    grid->PageRecordCount = 50;
    grid->SortText = QStringLiteral("QTY desc");
    grid->Create(QRect(0, 0, 300, 200), &panel);
    // The apostrophe shows the quoting: in WorkingSQL the name has to appear as 'O''Brien', a
    // single SQL literal. The global is cleared again further down so that later tests start
    // without a user.
    g_strUserName = QStringLiteral("O'Brien");

    QList<CapturedRequest> captured;
    // Accepts the request by returning 1 but does not run it. The grid then has a request on its
    // way, and the test can study the record and deliver the reply by hand.
    grid->Services().PostRequest = [&](int tag, CSendData &request, QObject *receiver) {
        captured.append({tag, request, receiver});
        return 1;
    };
    MessageArgs refresh;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh));
    QCOMPARE(captured.size(), 1);
    // Each property set above must turn up in its own field of the record; SumField travels as
    // Totals and AvgField as Text12.
    const CSendData &r = captured.first().request;
    // An untouched request serves as the measure for the fields the grid has no reason to set, so
    // the test needs no copy of their default values.
    CSendData fresh;
    QCOMPARE(captured.first().tag, 1);
    QCOMPARE(r.Command, int(REQ_QUERY));
    QCOMPARE(r.CtrlName, QStringLiteral("g1"));
    QCOMPARE(r.Param, 7);
    // The designer's statement goes as designed (the data service expands its built-ins); the
    // grid keeps the statement as filled for itself.
    QCOMPARE(r.Sql, grid->SQLText);
    QCOMPARE(grid->WorkingSQL, QStringLiteral("select * from goods where NAME <> 'O''Brien' AndFilter() OrderFilter(ID) "
                                           "LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()"));
    QCOMPARE(r.CountSql, kCountSql);
    QCOMPARE(r.TableName, QStringLiteral("goods"));
    QCOMPARE(r.Totals, QStringLiteral("合计-QTY"));
    QCOMPARE(r.Text12, QStringLiteral("平均-QTY"));
    QCOMPARE(r.PageSize, 50);
    QCOMPARE(r.PageIndex, 1);
    QCOMPARE(r.BinaryAsBuffers, 0);
    QCOMPARE(r.SortOrder, QStringLiteral("QTY desc"));
    QCOMPARE(r.Filter, QString());
    QCOMPARE(r.KeyConditions, QString());
    // Everything else as a new request has it.
    QCOMPARE(r.KeyField, fresh.KeyField);
    QCOMPARE(r.KeyValue, fresh.KeyValue);
    QCOMPARE(r.Contents, fresh.Contents);
    QCOMPARE(r.Reserved1, fresh.Reserved1);
    QCOMPARE(r.Route, fresh.Route);
    QCOMPARE(r.RunTriggers, fresh.RunTriggers);
    QCOMPARE(r.Text13, fresh.Text13);
    QCOMPARE(r.StampGroupLevel, fresh.StampGroupLevel);
    // The pending mark is gone as soon as the request is handed over, not when its reply arrives.
    QCOMPARE(grid->RequestPending, 0);
    g_strUserName.clear();

    // Delivered, the reply fills the grid with the user's rows and sends the totals.
    auto reply = run(r);
    QCOMPARE(reply->Status, 1);
    SendMessage(captured.first().receiver, WM_SOCKETRET, 1, LPARAM(reply.get()));
    // The header plus the 50 rows of PageRecordCount. QTY equals ID in goods, so the order QTY
    // desc puts ID 100000 first.
    QCOMPARE(grid->GetRowCount(), 51);
    QCOMPARE(gridColumn(*grid, "ID").first(), QStringLiteral("100000"));
    QCOMPARE(panel.totals.size(), 1);
    QVERIFY(panel.totals.first().contains(QStringLiteral("合计")));
}

void TestGridData::hiddenTabPageWaits()
{
    DB_OR_SKIP();
    // The page is the grid's parent, so the grid asks it whether it is shown. It lives on the
    // stack and deletes the grid when the test ends.
    CTabCtrlTemplate page;
    auto *grid = new CGridCtrl(0, 0, 0, 0, &page);
    grid->Name = QStringLiteral("tabGrid");
    grid->SQLText = kPagedSql;
    grid->CountSQLText = kCountSql;
    grid->Create(QRect(0, 0, 300, 200), &page);
    int posted = 0;
    // Counts the requests and passes them on to the real PostRequest, so the page still gets
    // loaded once the tab is visible.
    grid->Services().PostRequest = [&](int tag, CSendData &request, QObject *receiver) {
        ++posted;
        return PostRequest(tag, request, receiver);
    };
    MessageArgs refresh;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh));
    QCOMPARE(posted, 0);
    // The refresh is remembered, not lost: no request and no rows yet, just the mark that
    // MT_RELOAD looks for.
    QCOMPARE(grid->RequestPending, 1);
    QCOMPARE(grid->GetRowCount(), 0);
    // Shown, the tab page sends MT_RELOAD: the pending request goes out.
    page.pageShown = true;
    SendMessage(grid, WM_DATACHANGE, MT_RELOAD, 0);
    QCOMPARE(posted, 1);
    QCOMPARE(grid->RequestPending, 0);
    QCOMPARE(grid->GetRowCount(), 101);
    // MT_RELOAD without a pending request sends nothing.
    SendMessage(grid, WM_DATACHANGE, MT_RELOAD, 0);
    QCOMPARE(posted, 1);
}

void TestGridData::missingParameterStops()
{
    DB_OR_SKIP();
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("g"));
    grid->SQLText = QStringLiteral("select * from goods where ID=?id and QTY=?qty");
    // Gives a value for id but none for qty, so exactly one parameter stays open.
    grid->PresetValues = QStringLiteral("<Contents><ITEM KEY=\"id\">5</ITEM></Contents>");
    grid->Create(QRect(0, 0, 300, 200), &panel);
    int posted = 0;
    grid->Services().PostRequest = [&](int, CSendData &, QObject *) { ++posted; return 1; };
    MessageArgs refresh;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh));
    QCOMPARE(posted, 0);
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("SQL语句参数不全,退出访问!")});
    QCOMPARE(prompt.boxes.first().caption, QStringLiteral("警告"));
    // The request stays marked as pending because it never went out, and WorkingSQL keeps the
    // half-filled statement: ?id has become 5 while ?qty still stands.
    QCOMPARE(grid->RequestPending, 1);
    QCOMPARE(grid->WorkingSQL, QStringLiteral("select * from goods where ID=5 and QTY=?qty"));

    // The parameter window: cancelled, the panel is asked to close and nothing is sent.
    grid->PresetValues.clear();
    // The number after the dash is the window to open, which is why the replaced OpenWindow is
    // expected to see 12.
    grid->ParWndID = QStringLiteral("参数-12");
    int askedModel = -1;
    grid->Services().OpenWindow = [&](CGridCtrl *, int model, const QString &, QString *, const GridServices::WindowAcceptor &) {
        askedModel = model;
        // The replaced windows in these tests return 1 for an accepted window and 2 for a
        // cancelled one.
        return 2;
    };
    grid->DeleteAllItems();
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh));
    // The request to close is posted and not sent, so it has to be delivered here before the panel
    // can have counted it.
    QCoreApplication::sendPostedEvents(&panel);
    QCOMPARE(askedModel, 12);
    QCOMPARE(panel.closes, 1);
    QCOMPARE(posted, 0);
}

void TestGridData::valuesFromOutsideStayValues_data()
{
    // Texts that would change a statement if pasted in bare: one widens the condition, one merely
    // holds an apostrophe, and one ends the statement and adds another.
    QTest::addColumn<QString>("typed");
    QTest::newRow("quote-or") << QStringLiteral("x' or '1'='1");
    QTest::newRow("name") << QStringLiteral("O'Brien");
    QTest::newRow("comment") << QStringLiteral("x'; delete from goods; --");
}

void TestGridData::valuesFromOutsideStayValues()
{
    DB_OR_SKIP();
    QFETCH(QString, typed);
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("g"));
    grid->SQLText = kPagedSql;
    grid->CountSQLText = kCountSql;
    grid->DataList = QStringLiteral("goods");
    grid->RecordCountName = QStringLiteral("count");
    grid->Create(QRect(0, 0, 300, 200), &panel);

    // Fuzzy filter with a typed value.
    panel.values["kw"] = typed;
    MessageArgs fuzzy;
    // The reference stands inside quotes and wildcards here, so the typed text must be fitted into
    // an existing literal. No name in goods contains such a text, and the expected count is 0; a
    // condition that had been widened would count rows.
    fuzzy.Value = QStringLiteral("NAME like '%?kw%'");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_FUZZY_FILTER, LPARAM(&fuzzy)), LRESULT(1));
    // DrawState 0 stands for a page that arrived, -1 for one that failed; the PostgreSQL branch
    // below expects the latter.
    QCOMPARE(grid->DrawState, 0);
    QCOMPARE(panel.shown.value("count"), QStringLiteral("0"));
    QVERIFY2(prompt.boxes.isEmpty(), qPrintable(prompt.texts().join('|')));
    // A value that stands bare must be a number, else it is quoted: no row matches (PostgreSQL
    // refuses the text for an integer column, which fails the page and widens nothing).
    fuzzy.Value = QStringLiteral("QTY = ?kw");
    panel.shown.clear();
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_FUZZY_FILTER, LPARAM(&fuzzy)), LRESULT(1));
    QVERIFY(grid->FilterText.startsWith(QStringLiteral("QTY = '")));
    if (isPostgres())
        QCOMPARE(grid->DrawState, -1);
    else
        QCOMPARE(panel.shown.value("count"), QStringLiteral("0"));
    // Just the header row remains in both cases, whether the page came back empty or was refused.
    QCOMPARE(grid->GetRowCount(), 1);
    prompt.boxes.clear();

    // Preset values as parameters and as the filter.
    grid->DeleteAllItems();
    // The filter of the first half must go, or it would still narrow the next page and hide a
    // wrong result.
    grid->FilterText.clear();
    grid->SQLText = QStringLiteral("select * from goods where NAME <> '?nm' AndFilter() order by ID");
    grid->CountSQLText.clear();
    // nm is a parameter of the statement; NAME is not, so it becomes a filter on the column. With
    // the same text in both, the statement asks for names that differ from it and equal it at
    // once, which no row can satisfy.
    grid->PresetValues = QStringLiteral("<Contents><ITEM KEY=\"nm\"></ITEM><ITEM KEY=\"NAME\"></ITEM></Contents>");
    QDomDocument doc;
    doc.setContent(grid->PresetValues);
    // The text goes in as a DOM text node, so the document escapes it correctly whatever it holds.
    // toString(-1) adds no line breaks or indentation that could end up in a value.
    doc.documentElement().firstChildElement().appendChild(doc.createTextNode(typed));
    doc.documentElement().lastChildElement().appendChild(doc.createTextNode(typed));
    grid->PresetValues = doc.toString(-1);
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&fuzzy));
    QCOMPARE(grid->DrawState, 0);
    QCOMPARE(panel.shown.value("count"), QStringLiteral("0"));
    QVERIFY2(prompt.boxes.isEmpty(), qPrintable(prompt.texts().join('|')));
    // Counts directly in the database that goods still has every row, so the typed delete was not
    // carried out.
    QCOMPARE(column("select count(*) as N from goods", "N"), QStringList{QString::number(kBigRows)});
}

void TestGridData::columnFormats()
{
    DB_OR_SKIP();
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("fmt"));
    grid->SQLText = QStringLiteral("select * from fmt");
    grid->DataKeyField = QStringLiteral("ID");
    // Covers the cases side by side: a key field without a width, a precision of its own, a fixed
    // width with a time format, and a width of -1. PRICE is left out, so it falls back to the
    // general precision.
    grid->ShowFormat = QStringLiteral("<Contents><ITEM>ID</ITEM><ITEM PRECISION=\"3\">AMOUNT</ITEM>"
                                      "<ITEM WIDTH=\"80\" DATEFORMAT=\"时间\">MADE</ITEM>"
                                      "<ITEM WIDTH=\"-1\">NOTE</ITEM></Contents>");
    grid->Create(QRect(0, 0, 500, 200), &panel);
    MessageArgs refresh;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&refresh));
    QCOMPARE(grid->GetRowCount(), 2);
    const int id = grid->FindFieldColumn("ID");
    QCOMPARE(grid->GetColumnWidth(id), 0); // the only key field, no WIDTH: hidden
    // 100 is the width of a listed column that gives none and is not the key. NOTE with -1 takes a
    // width of the grid's own choosing, so the test asks only that it be visible.
    QCOMPARE(grid->GetColumnWidth(grid->FindFieldColumn("AMOUNT")), 100);
    QCOMPARE(grid->GetColumnWidth(grid->FindFieldColumn("MADE")), 80);
    QVERIFY(grid->GetColumnWidth(grid->FindFieldColumn("NOTE")) > 0);
    // Precision 3 turns 2 into "2.000"; PRICE has no entry and follows SoftPrecision, so 2.5
    // becomes "2.50".
    QCOMPARE(grid->GetFieldText("AMOUNT", 1), QStringLiteral("2.000"));
    QCOMPARE(grid->GetFieldText("PRICE", 1), QStringLiteral("2.50"));
    QCOMPARE(grid->GetFieldText("MADE", 1), QStringLiteral("13:45:10"));
    QCOMPARE(grid->GetFieldText("NOTE", 1), QStringLiteral("x"));
    // The header cell keeps the type of its column: here the double column carries 5 and the date
    // column 135. Formatting and sums by type depend on such codes.
    QCOMPARE(grid->GetCell(0, 0)->fieldType, 3);
    QCOMPARE(grid->GetCell(0, grid->FindFieldColumn("AMOUNT"))->fieldType, 5);
    QCOMPARE(grid->GetCell(0, grid->FindFieldColumn("MADE"))->fieldType, 135);

    // Other date formats, and a text that is no date.
    grid->GetCell(0, grid->FindFieldColumn("MADE"))->dateFormat = QStringLiteral("日期时间");
    grid->SetFieldText("MADE", 1, "2024-03-05 13:45:10");
    QCOMPARE(grid->GetFieldText("MADE", 1), QStringLiteral("2024-03-05 13:45:10"));
    grid->GetCell(0, grid->FindFieldColumn("MADE"))->dateFormat.clear();
    grid->SetFieldText("MADE", 1, "2024-03-05 13:45:10");
    QCOMPARE(grid->GetFieldText("MADE", 1), QStringLiteral("2024-03-05"));
    grid->SetFieldText("MADE", 1, "soon");
    QCOMPARE(grid->GetFieldText("MADE", 1), QStringLiteral("soon"));

    // A reply with tag 0 or 7 changes nothing.
    CGetData other;
    other.Status = 1;
    other.DataXml = QStringLiteral("<DATA><FIELD><COL TYPE=\"3\">X</COL></FIELD><ROW><X>1</X></ROW></DATA>");
    grid->OnSocketRet(0, &other);
    grid->OnSocketRet(7, &other);
    QCOMPARE(grid->GetRowCount(), 2);
}

void TestGridData::advancedFilterCondition_data()
{
    // Each row names a field, a comparison in the dialog's wording and a typed value. The flag
    // chooses "and" when true and "or" when false between the conditions.
    QTest::addColumn<QList<FilterConditionRow>>("rows");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("condition");
    using R = FilterConditionRow;
    // A text field turns "contains" into a like pattern with % on both sides, while a number
    // stands without quotes.
    QTest::newRow("example") << QList<R>{{"名称", "包含", "张"}, {"数量", "大于等于", "10"}} << false
                             << QStringLiteral("(名称 like '%张%' or 数量 >= 10)");
    QTest::newRow("and") << QList<R>{{"名称", "等于", "a"}, {"数量", "小于", "-1.5"}} << true
                         << QStringLiteral("(名称 = 'a' and 数量 < -1.5)");
    QTest::newRow("quote") << QList<R>{{"名称", "等于", "x' or '1'='1"}} << true
                           << QStringLiteral("(名称 = 'x'' or ''1''=''1')");
    // A value for a number field is written bare only if it really is a number; this one is quoted
    // as a whole and so stays a value.
    QTest::newRow("not a number") << QList<R>{{"数量", "等于", "1 or 1=1"}} << true
                                  << QStringLiteral("(数量 = '1 or 1=1')");
    // Dates are brought to a fixed form with two-digit months, 2010-8-06 becoming 2010-08-06, and
    // a time is kept when one was typed.
    QTest::newRow("date") << QList<R>{{"日期", "大于", "2010-8-06"}, {"日期", "小于", "2010-8-06 13:53:15"}} << true
                          << QStringLiteral("(日期 > '2010-08-06' and 日期 < '2010-08-06 13:53:15')");
    // The null test needs no value, so the typed one is ignored.
    QTest::newRow("is null") << QList<R>{{"日期", "为空", "2010-8-06"}} << true << QStringLiteral("(日期 is null)");
    QTest::newRow("unknown field") << QList<R>{{"备注", "等于", "1"}} << true << QString();
}

void TestGridData::advancedFilterCondition()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("engine-independent");
    QFETCH(QList<FilterConditionRow>, rows);
    QFETCH(bool, all);
    QFETCH(QString, condition);
    // Five fields go in and three come out: the entries of type 201 and 205 are not offered for
    // filtering. This is why 备注 counts as an unknown field in the data above and gives an empty
    // condition.
    const QList<FilterField> fields = ParseFilterFields(QStringLiteral(
        "<Contents><ITEM TYPE=\"202\">名称</ITEM><ITEM TYPE=\"3\">数量</ITEM><ITEM TYPE=\"135\">日期</ITEM>"
        "<ITEM TYPE=\"201\">备注</ITEM><ITEM TYPE=\"205\">图片</ITEM></Contents>"));
    QCOMPARE(fields.size(), 3);
    QCOMPARE(BuildFilterCondition(fields, rows, all), condition);
}

void TestGridData::advancedFilterDialogs()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("engine-independent");
    ScriptedPrompt prompt;
    const QString fields = QStringLiteral("<Contents><ITEM TYPE=\"202\">名称</ITEM><ITEM TYPE=\"3\">数量</ITEM>"
                                          "<ITEM TYPE=\"135\">日期</ITEM><ITEM TYPE=\"14\">其他</ITEM></Contents>");
    CAdvanceFilter filter;
    filter.FieldListDocument = fields;
    // Accepting without any condition row has to keep the dialog open: the message appears and the
    // result is not Accepted.
    filter.accept();
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("筛选条件不允许为空")});
    QVERIFY(filter.result() != QDialog::Accepted);

    // The condition editor: number check, comparison list by group, the other group.
    CGridFilterCondition editor;
    editor.FieldListDocument = fields;
    // Fills the field list from the document, so it must run before the test looks into the combo
    // boxes. The child widgets are found by their object names: 1002 for the field, 1003 for the
    // comparison and 1010 for the value.
    editor.Prepare();
    auto *field = editor.findChild<QComboBox *>("1002");
    auto *comparison = editor.findChild<QComboBox *>("1003");
    auto *value = editor.findChild<QLineEdit *>("1010");
    QCOMPARE(field->count(), 4);
    // Selecting 数量, a number, refills the comparison list with six entries, and index 4 is 小于, as
    // the accepted result confirms.
    field->setCurrentIndex(1);
    QCOMPARE(comparison->count(), 6);
    comparison->setCurrentIndex(4);
    prompt.boxes.clear();
    // An exponent, a condition, an empty text and bare signs are all refused for a number field.
    // The editor stays usable after each refusal, so the same object can then accept -1.5.
    for (const char *bad : {"1e5", "1 or 1=1", "", "--"}) {
        value->setText(QString::fromLatin1(bad));
        editor.accept();
        QCOMPARE(prompt.texts().last(), QStringLiteral("该字段为数值型,请输入数值型数据"));
    }
    value->setText(QStringLiteral("-1.5"));
    editor.accept();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(editor.Comparison, QStringLiteral("小于"));
    QCOMPARE(editor.Value, QStringLiteral("-1.5"));

    CGridFilterCondition other;
    other.FieldListDocument = fields;
    other.Prepare();
    // A field of type 14 belongs to no group with comparisons, so its list stays empty and
    // accept() has nothing to take; the message about the missing comparison is the expected end.
    other.findChild<QComboBox *>("1002")->setCurrentIndex(3);
    QCOMPARE(other.findChild<QComboBox *>("1003")->count(), 0);
    prompt.boxes.clear();
    other.accept();
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("请选择比较符")});
}

void TestGridData::advancedFilterThroughGrid()
{
    DB_OR_SKIP();
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("g"));
    grid->SQLText = QStringLiteral("select * from goods where ID > 0 AndFilter() OrderFilter(ID) "
                                   "LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
    grid->CountSQLText = QStringLiteral("select count(*) as Count from goods where ID > 0 AndFilter()");
    grid->RecordCountName = QStringLiteral("count");
    grid->Create(QRect(0, 0, 300, 200), &panel);
    MessageArgs args;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));

    QString offered;
    // The scripted step has to be queued before the command, because the dialog opens and closes
    // inside SendMessage. It plays the user: reads the offered fields, adds two conditions, joins
    // them with "or" and accepts.
    prompt.dialogs.enqueue([&](QObject *dialog) {
        auto *filter = qobject_cast<CAdvanceFilter *>(dialog);
        offered = filter->FieldListDocument;
        filter->AddConditionRow({"NAME", "包含", "G00000"});
        filter->AddConditionRow({"QTY", "大于等于", "99995"});
        filter->SetAnyCondition(true);
        filter->accept();
        return filter->result();
    });
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_ADVANCED_FILTER, LPARAM(&args)), LRESULT(1));
    QCOMPARE(offered, QStringLiteral("<Contents><ITEM TYPE=\"3\">ID</ITEM><ITEM TYPE=\"202\">NAME</ITEM>"
                                     "<ITEM TYPE=\"3\">QTY</ITEM></Contents>"));
    QCOMPARE(grid->FilterText, QStringLiteral("(NAME like '%G00000%' or QTY >= 99995)"));
    // Parenthesised, the "or" stays inside the filter: the statement's own "ID > 0" still holds.
    QCOMPARE(panel.shown.value("count"),
             column("select count(*) as N from goods where ID > 0 and (NAME like '%G00000%' or QTY >= 99995)", "N")
                 .first());
    // G000000 to G000009 are 10 rows and QTY from 99995 to 100000 are 6. Row 100000 is named
    // G000000 and belongs to both, so the result is 10 + 6 - 1 = 15.
    QCOMPARE(panel.shown.value("count"), QStringLiteral("15"));
}

void TestGridData::addEditDelete()
{
    DB_OR_SKIP();
    resetPeople();
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *grid = makePeopleGrid(panel, QStringLiteral("select * from people order by ID"));
    grid->AddDlgName = QStringLiteral("新增-31");
    grid->DataShowDlgName = QStringLiteral("编辑-32");
    grid->SumField = QStringLiteral("合计-QTY");
    // Larger than the 250 people, so the whole table is one page and an added record is still on
    // it.
    grid->PageRecordCount = 300;
    grid->Create(QRect(0, 0, 400, 300), &panel);
    MessageArgs args;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QCOMPARE(grid->GetRowCount(), 251);

    QList<int> models;
    QString shownRecord;
    QString answer;
    // Stands in for the add and edit windows: it notes the window number and the record it was
    // given, then returns the prepared answer as what the user typed.
    grid->Services().OpenWindow = [&](CGridCtrl *, int model, const QString &, QString *record, const GridServices::WindowAcceptor &) {
        models.append(model);
        shownRecord = *record;
        *record = answer;
        return 1;
    };

    // A value for no column is named, not dropped without a word: nothing is sent.
    panel.totals.clear();
    // OTHER is not a column of the grid. Storing just the NAME would lose the other value
    // unnoticed, so the whole add is refused and the user is told which control is at fault.
    answer = QStringLiteral("<Contents><NAME>lost</NAME><OTHER>1</OTHER></Contents>");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_ADD, LPARAM(&args)), LRESULT(0));
    QCOMPARE(prompt.texts().last(), QStringLiteral("控件OTHER没有对应的数据字段,其中的值不能保存,没有保存任何数据"));
    QCOMPARE(grid->GetRowCount(), 251);
    QCOMPARE(column("select count(*) as N from people where NAME = 'lost'", "N"), QStringList{"0"});
    // An add of nothing but empty values stores no blank record.
    answer = QStringLiteral("<Contents><NAME></NAME><QTY></QTY><OTHER></OTHER></Contents>");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_ADD, LPARAM(&args)), LRESULT(0));
    QCOMPARE(prompt.texts().last(), QStringLiteral("没有填写任何字段的值,没有增加记录"));
    QCOMPARE(grid->GetRowCount(), 251);

    // Add.
    answer = QStringLiteral("<Contents><ID>900</ID><NAME>O'Brien</NAME><QTY>5</QTY></Contents>");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_ADD, LPARAM(&args)), LRESULT(1));
    QCOMPARE(models.last(), 31);
    QCOMPARE(grid->GetRowCount(), 252);
    QCOMPARE(grid->GetFieldText("NAME", 251), QStringLiteral("O'Brien"));
    QCOMPARE(grid->GetFocusCell().row, 251);
    QCOMPARE(column("select count(*) as N from people where NAME = 'O''Brien'", "N"), QStringList{"1"});
    QVERIFY(!panel.totals.isEmpty()); // the add's, then the page's asked for again
    const qsizetype totalsAfterAdd = panel.totals.size();

    // Edit row 3: the edit window gets the record document, the row and the database change.
    grid->SetFocusCell(3, 1);
    answer = QStringLiteral("<Contents><ID>3</ID><NAME>x' or '1'='1</NAME><QTY>33</QTY></Contents>");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_EDIT, LPARAM(&args)), LRESULT(1));
    QCOMPARE(models.last(), 32);
    // The edit window is told table, key field and key value of the focus row, and then its
    // columns with their values.
    QVERIFY(shownRecord.contains(QStringLiteral("<LIST>people</LIST><KEY>ID</KEY><VALUE>3</VALUE>")));
    // Each column with its type, so that the window shows numbers as the grid does.
    QVERIFY2(shownRecord.contains(QRegularExpression(QStringLiteral("<ITEM KEY=\"NAME\" TYPE=\"20[02]\">P003</ITEM>"))),
             qPrintable(shownRecord));
    QVERIFY2(shownRecord.contains(QRegularExpression(QStringLiteral("<ITEM KEY=\"QTY\" TYPE=\"(3|20)\">"))),
             qPrintable(shownRecord));
    QCOMPARE(grid->GetFieldText("NAME", 3), QStringLiteral("x' or '1'='1"));
    QCOMPARE(grid->GetFieldText("QTY", 3), QStringLiteral("33"));
    QCOMPARE(column("select NAME from people where ID = 3", "NAME"), QStringList{"x' or '1'='1"});
    // Two rows have QTY 33 now: the edited ID 3 and the untouched ID 33. A count of one would mean
    // that the edit was not stored.
    QCOMPARE(column("select count(*) as N from people where QTY = 33", "N"), QStringList{"2"});
    // An edit brings exactly one more totals document, whereas the add and the delete also ask for
    // their page again.
    QCOMPARE(panel.totals.size(), totalsAfterAdd + 1);

    // Delete row 4 after the question.
    grid->SetFocusCell(4, 1);
    // The answer has to wait in the queue before the delete is sent, because the question is asked
    // inside SendMessage.
    prompt.answers.enqueue(platform::IDYES);
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_DELETE, LPARAM(&args)), LRESULT(1));
    QCOMPARE(prompt.boxes.last().text, QStringLiteral("您真的要删除当前记录吗?"));
    QCOMPARE(grid->GetRowCount(), 251);
    // ID 5 has moved up into row 4 after ID 4 was deleted, and the focus row keeps its number.
    QCOMPARE(grid->GetFieldText("ID", 4), QStringLiteral("5"));
    QCOMPARE(column("select count(*) as N from people where ID = 4", "N"), QStringList{"0"});
    QVERIFY(panel.totals.size() > totalsAfterAdd + 1);
    // Answered No, nothing goes.
    prompt.answers.enqueue(platform::IDNO);
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_DELETE, LPARAM(&args)), LRESULT(0));
    QCOMPARE(grid->GetRowCount(), 251);

    // Key values of the focus row, and the focus-row refresh.
    QCOMPARE(grid->GetFocusKeyValues(), QStringLiteral("5"));
    // Changed past the grid, so the new name can only show up if the focus row is really read
    // again from the database.
    exec(QStringLiteral("update people set NAME = 'changed' where ID = 5"));
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_REFRESH_FOCUS_ROW, LPARAM(&args)), LRESULT(1));
    QCOMPARE(grid->GetFieldText("NAME", 4), QStringLiteral("changed"));
}

// An add, an edit and a delete answer the totals of the grid's statement with its values as the
// page took them: a typed value is neither a number by its look, nor a built-in, nor code.
void TestGridData::savesCountByTheStatementValues_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("built-in") << QStringLiteral("CurUser()");
    QTest::newRow("leading zeros") << QStringLiteral("00012");
    QTest::newRow("exponent") << QStringLiteral("1e3");
    QTest::newRow("quote") << QStringLiteral("it's");
    QTest::newRow("backslash quote statement") << QStringLiteral("\\'); delete from people; --");
    QTest::newRow("another reference") << QStringLiteral("?kw");
}

void TestGridData::savesCountByTheStatementValues()
{
    DB_OR_SKIP();
    QFETCH(QString, typed);
    resetPeople();
    // The rows a value read as a built-in, a number or code would take instead.
    QVERIFY(exec(QStringLiteral("insert into people values (901, '管理员', 1000), (902, '12', 2000), "
                                "(903, '1000', 4000), (904, %1, 7)")
                     .arg(SqlStringLiteral(typed))));
    g_strUserName = QStringLiteral("管理员");
    ScriptedPrompt prompt;
    FakePanel panel;
    panel.values[QStringLiteral("kw")] = typed;
    CGridCtrl *grid = makePeopleGrid(panel, QStringLiteral("select * from people where NAME = ?kw order by ID"));
    grid->AddDlgName = QStringLiteral("新增-31");
    grid->DataShowDlgName = QStringLiteral("编辑-32");
    grid->SumField = QStringLiteral("合计-QTY");
    grid->Create(QRect(0, 0, 400, 300), &panel);
    QString answer;
    grid->Services().OpenWindow = [&](CGridCtrl *, int, const QString &, QString *record,
                                      const GridServices::WindowAcceptor &) {
        *record = answer;
        return 1;
    };
    // Reads the first sum of the latest totals document; with no document yet it gives 0.
    auto total = [&] {
        QDomDocument doc;
        doc.setContent(panel.totals.isEmpty() ? QString() : panel.totals.last());
        return doc.documentElement().firstChildElement(QStringLiteral("ITEM")).text().toDouble();
    };
    MessageArgs args;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QCOMPARE(grid->GetRowCount(), 2);

    QDomDocument record;
    QDomElement root = record.createElement(QStringLiteral("Contents"));
    record.appendChild(root);
    // Builds the window's answer through the DOM, so that quotes, backslashes and the like in the
    // typed text arrive unchanged and need no escaping by hand.
    auto field = [&](const QString &name, const QString &value) {
        root.appendChild(record.createElement(name)).appendChild(record.createTextNode(value));
    };
    field(QStringLiteral("ID"), QStringLiteral("905"));
    field(QStringLiteral("NAME"), typed);
    field(QStringLiteral("QTY"), QStringLiteral("5"));
    answer = record.toString(-1);
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_ADD, LPARAM(&args)), LRESULT(1));
    QVERIFY2(prompt.boxes.isEmpty(), qPrintable(prompt.texts().join('|')));
    QCOMPARE(grid->GetRowCount(), 3);
    // The statement now matches row 904 with 7 and the new 905 with 5.
    QCOMPARE(total(), 12.0);

    // Changes the text of the last element, QTY, from 5 to 50; the other values stay as in the
    // add. Row 2 is the record just added, and the sum becomes 7 + 50 = 57.
    root.lastChildElement().firstChild().setNodeValue(QStringLiteral("50"));
    answer = record.toString(-1);
    grid->SetFocusCell(2, 1);
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_EDIT, LPARAM(&args)), LRESULT(1));
    QVERIFY2(prompt.boxes.isEmpty(), qPrintable(prompt.texts().join('|')));
    QCOMPARE(total(), 57.0);

    // Row 1 is 904, so its 7 leaves the sum and 50 remains.
    grid->SetFocusCell(1, 1);
    prompt.answers.enqueue(platform::IDYES);
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_DELETE, LPARAM(&args)), LRESULT(1));
    QCOMPARE(grid->GetRowCount(), 2);
    QCOMPARE(total(), 50.0);
    // 250 people, four bait rows, one added and one deleted make 254. A typed text that ran as a
    // statement would have emptied the table.
    QCOMPARE(column(QStringLiteral("select count(*) as N from people"), QStringLiteral("N")), QStringList{"254"});
    g_strUserName.clear();
}

// The add and edit windows name their controls as the designer did; the grid's fields come
// named as the engine spells them. Each value reaches its field whatever the case.
void TestGridData::windowValuesMatchFieldsInAnyCase()
{
    DB_OR_SKIP();
    resetPeople();
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *grid = makePeopleGrid(panel, QStringLiteral("select * from people where ID <= 3 order by ID"));
    grid->AddDlgName = QStringLiteral("新增-31");
    grid->DataShowDlgName = QStringLiteral("新增-31");
    grid->Create(QRect(0, 0, 400, 300), &panel);
    MessageArgs args;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QCOMPARE(grid->GetRowCount(), 4);
    QString answer;
    grid->Services().OpenWindow = [&](CGridCtrl *, int, const QString &, QString *record, const GridServices::WindowAcceptor &) {
        *record = answer;
        return 1;
    };

    // Id, Name and qty differ in case from the grid's fields, and each of the three has to be
    // stored all the same. The edit further down uses another mix of cases.
    answer = QStringLiteral("<Contents><Id>901</Id><Name>新人</Name><qty>7</qty></Contents>");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_ADD, LPARAM(&args)), LRESULT(1));
    QCOMPARE(column("select QTY from people where NAME = '新人'", "QTY"), QStringList{"7"});
    // The page as the engine has it: the grid's statement (ID <= 3) does not take the new record.
    QCOMPARE(grid->GetRowCount(), 4);
    for (int row = 1; row < grid->GetRowCount(); ++row)
        QVERIFY(grid->GetFieldText("NAME", row) != QStringLiteral("新人"));

    grid->SetFocusCell(2, 1);
    answer = QStringLiteral("<Contents><Id>2</Id><name>改名</name><Qty>22</Qty></Contents>");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_EDIT, LPARAM(&args)), LRESULT(1));
    QCOMPARE(column("select NAME from people where ID = 2", "NAME"), QStringList{"改名"});
    QCOMPARE(column("select QTY from people where ID = 2", "QTY"), QStringList{"22"});
    QCOMPARE(grid->GetFieldText("NAME", 2), QStringLiteral("改名"));
    QCOMPARE(prompt.texts(), QStringList{});
}

void TestGridData::refusals()
{
    DB_OR_SKIP();
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("g"));
    grid->Create(QRect(0, 0, 300, 200), &panel);
    MessageArgs args;
    struct Case {
        int code;
        std::function<void()> setup;
        QString text;
    };
    // The order matters: each setup builds on the state left by the ones before it. It removes the
    // cause of the previous refusal or adds the next one, such as NoAdd switched on in the third
    // case and off again in the fourth. ROnly is still set when the delete is tried, and the
    // delete still gives its own message.
    const QList<Case> cases = {
        {MT_ADD, [&] {}, QStringLiteral("没有设置数据源表,无法增加数据!")},
        {MT_ADD, [&] { grid->DataList = "people"; }, QStringLiteral("没有设置主键,无法增加数据!")},
        {MT_ADD, [&] { grid->DataKeyField = "ID"; grid->NoAdd = 1; }, QStringLiteral("您的权限不允许增加")},
        // Without their windows add and edit say so instead of opening an empty pop-up.
        {MT_ADD, [&] { grid->NoAdd = 0; }, QStringLiteral("没有设置新增窗口,无法增加数据!")},
        {MT_EDIT, [&] {}, QStringLiteral("没有设置编辑窗口,无法修改数据!")},
        {MT_EDIT, [&] { grid->ROnly = 1; }, QStringLiteral("您的权限为只读,不允许编辑数据!")},
        {MT_DELETE, [&] { grid->NoDelete = 1; }, QStringLiteral("您的权限不允许删除!")},
    };
    int windowsOpened = 0;
    grid->Services().OpenWindow = [&](CGridCtrl *, int, const QString &, QString *, const GridServices::WindowAcceptor &) {
        ++windowsOpened;
        return 2;
    };
    for (const Case &c : cases) {
        c.setup();
        prompt.boxes.clear();
        QCOMPARE(SendMessage(grid, WM_DATACHANGE, c.code, LPARAM(&args)), LRESULT(0));
        QCOMPARE(prompt.texts(), QStringList{c.text});
    }
    // Every refusal comes before a window opens, so nobody fills in a form that could not be
    // saved.
    QCOMPARE(windowsOpened, 0);
    // The rights set by the window stay set.
    CGridCtrl *other = makeGrid(panel, QStringLiteral("o"));
    // The messages set the flags although they answer 0, so the result says nothing about success
    // here; the three flags of 1 add up to 3.
    for (int code : {MT_SET_READONLY, MT_SET_NOADD, MT_SET_NODELETE})
        QCOMPARE(SendMessage(other, WM_DATACHANGE, code, LPARAM(&args)), LRESULT(0));
    QCOMPARE(other->ROnly + other->NoAdd + other->NoDelete, 3);
}

void TestGridData::rowOperationRunsForItsRow()
{
    DB_OR_SKIP();
    resetPeople();
    ScriptedPrompt prompt;
    FakePanel panel;
    panel.resize(600, 400);
    CGridCtrl *grid = makePeopleGrid(panel, QStringLiteral("select * from people order by ID"));
    // One operation with its icon, statement and tips. ?ID and ?NAME are filled from the clicked
    // row. MESSAGE is a document inside the document, hence the escaped brackets: after success it
    // sends the row's name to the control lbl.
    grid->FixColOprateString = QStringLiteral(
        "<Contents><ITEM><FIELD>f</FIELD><IMAGENUM>4</IMAGENUM><IMAGETIP>加一</IMAGETIP>"
        "<SQL>update people set QTY=QTY+1000 where ID=?ID</SQL><SUCCESSTIP>完成</SUCCESSTIP>"
        "<FAILEDTIP>失败</FAILEDTIP><VERIFY></VERIFY><MESSAGE>&lt;Contents&gt;&lt;ITEM ACCEPT=\"lbl\" SENDCON=\"1\" "
        "MESSAGETYPE=\"22\"&gt;?NAME&lt;/ITEM&gt;&lt;/Contents&gt;</MESSAGE></ITEM></Contents>");
    grid->Create(QRect(0, 0, 600, 400), &panel);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    MessageArgs args;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QCOMPARE(grid->RowOperations().size(), 1);
    // The number column must be wide enough for the icon as well, or the click at x = 12 below
    // would miss it.
    QVERIFY(grid->GetColumnWidth(0) >= 23);

    QRect rect;
    QVERIFY(grid->GetCellRect(2, 0, &rect));
    const QPoint icon(12, rect.center().y());
    // The grid notes the operation under the pointer on a mouse move, and the click then acts on
    // it, so the hover has to come first.
    hover(grid->viewport(), icon);
    QCOMPARE(grid->GetHoverOperation(), 0);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, icon);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, icon);
    // The operation finishes some time after the click, so the test waits for the success tip
    // before it looks at the database.
    QTRY_COMPARE_WITH_TIMEOUT(prompt.texts(), QStringList{QStringLiteral("完成")}, 30000);
    // QTY never exceeds 250 in the fresh table, so only a row raised by 1000 can be found: ID 2
    // with 1002.
    QCOMPARE(column("select ID from people where QTY >= 1000", "ID"), QStringList{"2"});
    QCOMPARE(panel.shown.value("lbl"), QStringLiteral("P002"));

    // An unanswered parameter stops before the data service.
    grid->FixColOprateString = QStringLiteral(
        "<Contents><ITEM><IMAGENUM>1</IMAGENUM><SQL>delete from people where ID=?NOPE</SQL></ITEM></Contents>");
    auto *second = makeGrid(panel, QStringLiteral("p2"));
    second->SQLText = grid->SQLText;
    second->FixColOprateString = grid->FixColOprateString;
    second->Create(QRect(0, 0, 600, 400), &panel);
    // This grid covers the first one at the same place, so the icon position found earlier is
    // valid for it too.
    second->raise();
    SendMessage(second, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    prompt.boxes.clear();
    hover(second->viewport(), icon);
    QTest::mousePress(second->viewport(), Qt::LeftButton, {}, icon);
    QTest::mouseRelease(second->viewport(), Qt::LeftButton, {}, icon);
    // Neither the row nor the window knows NOPE, so the operation ends with a message and all 250
    // people remain.
    QTRY_COMPARE_WITH_TIMEOUT(prompt.texts(), QStringList{QStringLiteral("参数替换不全,命令执行退出")}, 30000);
    QCOMPARE(column("select count(*) as N from people", "N"), QStringList{"250"});

    // A window value holding '?' is a value, not an unfilled name.
    panel.values.insert(QStringLiteral("WHY"), QStringLiteral("why?"));
    auto *third = makeGrid(panel, QStringLiteral("p3"));
    third->SQLText = grid->SQLText;
    third->FixColOprateString = QStringLiteral(
        "<Contents><ITEM><IMAGENUM>1</IMAGENUM><SQL>update people set NAME=?WHY where ID=2</SQL>"
        "<SUCCESSTIP>完成</SUCCESSTIP></ITEM></Contents>");
    third->Create(QRect(0, 0, 600, 400), &panel);
    third->raise();
    SendMessage(third, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    prompt.boxes.clear();
    hover(third->viewport(), icon);
    QTest::mousePress(third->viewport(), Qt::LeftButton, {}, icon);
    QTest::mouseRelease(third->viewport(), Qt::LeftButton, {}, icon);
    QTRY_COMPARE_WITH_TIMEOUT(prompt.texts(), QStringList{QStringLiteral("完成")}, 30000);
    QCOMPARE(column("select NAME from people where ID=2", "NAME"), QStringList{"why?"});
}

// A detail grid whose statement keeps a parameter its master does not give: one page of the
// master is one failure, told in one box; while the box is up and after it, the grid paints its
// empty state instead of leaving its area unpainted.
void TestGridData::detailMissingParameterOneBoxAndPainted()
{
    DB_OR_SKIP();
    // Two orders are enough: the later focus changes need a second row to move to.
    exec(QStringLiteral("delete from orders"));
    exec(QStringLiteral("insert into orders values (1, 'A'), (2, 'B')"));
    ScriptedPrompt prompt;
    FakePanel panel;
    panel.resize(300, 400);
    CGridCtrl *master = nullptr;
    CGridCtrl *detail = makeOrdersAndLines(
        panel, QStringLiteral("select * from lines where OID=?OID and ITEM=?Item"), &master);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // What the grid paints over a marker colour: the marker stays where nothing was painted.
    const auto painted = [detail] {
        QImage image(detail->viewport()->size(), QImage::Format_ARGB32);
        const QColor marker(255, 0, 255);
        image.fill(marker);
        // Only DrawChildren is passed, without the flag for the window background, so Qt does not
        // fill the area itself and a changed pixel in the middle comes from the grid's own
        // painting.
        detail->viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(image.width() / 2, image.height() / 2) != marker;
    };
    QList<bool> paintedWhileShown;
    // Runs while the message box is up, which is the moment when the area would otherwise be left
    // blank.
    prompt.onBox = [&](const ScriptedPrompt::Box &) { paintedWhileShown << painted(); };
    MessageArgs args;
    SendMessage(master, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QCOMPARE(gridColumn(*master, "TITLE"), QStringList({"A", "B"}));
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("SQL语句参数不全,退出访问!")});
    QCOMPARE(paintedWhileShown, QList<bool>{true});
    QVERIFY(painted());
    // Another focus row on the same page is told about no more; a new page of the master is.
    master->SetFocusCell(2, 1);
    master->SetFocusCell(1, 1);
    QCOMPARE(prompt.texts().size(), 1);
    SendMessage(master, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QTRY_COMPARE(prompt.texts().size(), 2);
}

void TestGridData::masterDetail()
{
    DB_OR_SKIP();
    exec(QStringLiteral("delete from orders"));
    exec(QStringLiteral("delete from lines"));
    exec(QStringLiteral("insert into orders values (1, 'A'), (2, 'B'), (3, 'C')"));
    exec(QStringLiteral("insert into lines values (10, 1, 'a1'), (11, 1, 'a2'), (20, 2, 'b1'), (21, 2, 'b2'), "
                        "(22, 2, 'b3'), (30, 3, 'c1')"));
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *master = nullptr;
    CGridCtrl *detail = makeOrdersAndLines(
        panel, QStringLiteral("select * from lines WhereFilter() order by LID"), &master);

    MessageArgs args;
    // Only the master is refreshed. Its first row gets the focus, and that loads the lines of
    // order 1 into the detail.
    SendMessage(master, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QCOMPARE(gridColumn(*master, "TITLE"), QStringList({"A", "B", "C"}));
    QCOMPARE(gridColumn(*detail, "ITEM"), QStringList({"a1", "a2"}));
    QCOMPARE(rowNumbers(*detail), QStringList({"1", "2"}));
    // The detail keeps the master's key as a document with its type. The filter for its lines and
    // the key of an added line both come from it.
    QCOMPARE(detail->KeyConditionText, QStringLiteral("<Contents><ITEM KEY=\"OID\" TYPE=\"3\">1</ITEM></Contents>"));

    // A focus change of the master refreshes the detail.
    master->SetFocusCell(2, 1);
    QCOMPARE(gridColumn(*detail, "ITEM"), QStringList({"b1", "b2", "b3"}));

    // Commands only one side answers.
    MessageArgs probe;
    // Key information and name belong to the master, and the requery with values to the detail;
    // the wrong side answers 0.
    QCOMPARE(SendMessage(detail, WM_DATACHANGE, MT_GET_KEY_INFO, LPARAM(&probe)), LRESULT(0));
    QCOMPARE(SendMessage(detail, WM_DATACHANGE, MT_GET_NAME, LPARAM(&probe)), LRESULT(0));
    QCOMPARE(SendMessage(master, WM_DATACHANGE, MT_REQUERY_WITH_VALUES, LPARAM(&probe)), LRESULT(0));
    QCOMPARE(SendMessage(master, WM_DATACHANGE, MT_GET_KEY_INFO, LPARAM(&probe)), LRESULT(1));
    QCOMPARE(probe.Value, QStringLiteral("<Contents><LIST>orders</LIST><KEY>OID</KEY><VAL>2</VAL></Contents>"));

    // An add in the detail while the master gives no key value opens no request.
    detail->AddDlgName = QStringLiteral("行-5");
    detail->Services().OpenWindow = [](CGridCtrl *, int, const QString &, QString *record, const GridServices::WindowAcceptor &) {
        *record = QStringLiteral("<Contents><LID>99</LID><ITEM>z</ITEM></Contents>");
        return 1;
    };
    // Kept so that it can be put back after the test has emptied the key to play a master without
    // a focus row.
    const QString keys = detail->KeyConditionText;
    detail->KeyConditionText = QStringLiteral("<Contents><ITEM KEY=\"OID\" TYPE=\"3\"></ITEM></Contents>");
    QCOMPARE(SendMessage(detail, WM_DATACHANGE, MT_ADD, LPARAM(&args)), LRESULT(0));
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("主表数据不完整或无焦点行,请确定主表数据完整")});
    // With the key, the new line is written with the master's key value.
    detail->KeyConditionText = keys;
    QCOMPARE(SendMessage(detail, WM_DATACHANGE, MT_ADD, LPARAM(&args)), LRESULT(1));
    // The window gave LID and ITEM only; OID 2 comes from the master's focus row.
    QCOMPARE(column("select OID from lines where ITEM = 'z'", "OID"), QStringList{"2"});
    exec(QStringLiteral("delete from lines where ITEM = 'z'"));
    prompt.boxes.clear();

    // Deleting the master record cascades into its lines.
    prompt.answers.enqueue(platform::IDYES);
    QCOMPARE(SendMessage(master, WM_DATACHANGE, MT_DELETE, LPARAM(&args)), LRESULT(1));
    QCOMPARE(column("select count(*) as N from orders where OID = 2", "N"), QStringList{"0"});
    QCOMPARE(column("select count(*) as N from lines where OID = 2", "N"), QStringList{"0"});
    // Six lines less the three of order 2 leave three, so the lines of the other orders were not
    // touched.
    QCOMPARE(column("select count(*) as N from lines", "N"), QStringList{"3"});
    QCOMPARE(gridColumn(*master, "TITLE"), QStringList({"A", "C"}));

    // A master edit that changes the key makes the detail rewrite its link.
    detail->KeyConditionText = QStringLiteral("<Contents><ITEM KEY=\"OID\" TYPE=\"3\">3</ITEM></Contents>");
    master->SetFocusCell(2, 1);
    QCOMPARE(master->GetFieldText("OID", 2), QStringLiteral("3"));
    master->SetFieldText("OID", 2, "4");
    QCOMPARE(SendMessage(detail, WM_DATACHANGE, MT_UPDATE_ROW, LPARAM(&args)), LRESULT(1));
    QCOMPARE(column("select OID from lines where LID = 30", "OID"), QStringList{"4"});
    detail->KeyConditionText = QStringLiteral("<Contents><ITEM KEY=\"OID\" TYPE=\"3\">4</ITEM></Contents>");
    QCOMPARE(SendMessage(detail, WM_DATACHANGE, MT_UPDATE_ROW, LPARAM(&args)), LRESULT(0));
}

void TestGridData::repliesMatchTheirRequests()
{
    DB_OR_SKIP();
    resetPeople();
    FakePanel panel;
    CGridCtrl *grid = makePeopleGrid(panel, QStringLiteral("select * from people order by ID"));
    grid->AddDlgName = QStringLiteral("a-1");
    grid->DataShowDlgName = QStringLiteral("e-2");
    grid->Create(QRect(0, 0, 300, 200), &panel);
    QList<CapturedRequest> captured;
    grid->Services().PostRequest = [&](int tag, CSendData &request, QObject *receiver) {
        captured.append({tag, request, receiver});
        return 1;
    };
    QString answer;
    grid->Services().OpenWindow = [&](CGridCtrl *, int, const QString &, QString *record, const GridServices::WindowAcceptor &) {
        *record = answer;
        return 1;
    };
    // Plays the arrival of a reply. A receiver that no longer exists is passed over, as the
    // guarded pointer is null then.
    auto deliver = [&](const CapturedRequest &c, CGetData *reply) {
        if (c.receiver)
            SendMessage(c.receiver, WM_SOCKETRET, WPARAM(c.tag), LPARAM(reply));
    };

    MessageArgs args;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    auto page1 = run(captured.at(0).request);
    deliver(captured.at(0), page1.get());
    QCOMPARE(grid->TotalPages, 3);
    QCOMPARE(rowNumbers(*grid).first(), QStringLiteral("1"));

    // An edit of row 3 of page 1 is still on its way when page 2 is asked for and shown.
    grid->SetFocusCell(3, 1);
    answer = QStringLiteral("<Contents><NAME>late</NAME></Contents>");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_EDIT, LPARAM(&args)), LRESULT(1));
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_PAGE_DOWN, LPARAM(&args)), LRESULT(1));
    QCOMPARE(captured.size(), 3);
    // Both requests run in the order they were sent, so the database has the edit, but the replies
    // are delivered the other way round.
    auto edit = run(captured.at(1).request);
    auto page2 = run(captured.at(2).request);
    deliver(captured.at(2), page2.get());
    QCOMPARE(rowNumbers(*grid).first(), QStringLiteral("101"));
    // The late edit reply and a repeated page 1 reply land nowhere.
    deliver(captured.at(1), edit.get());
    deliver(captured.at(0), page1.get());
    QCOMPARE(rowNumbers(*grid).first(), QStringLiteral("101"));
    // Row 3 of page 2 is ID 103. Had the late reply been applied by row number, this row would now
    // read "late" although it is another person.
    QCOMPARE(grid->GetFieldText("NAME", 3), QStringLiteral("P103"));
    QCOMPARE(column("select NAME from people where ID = 3", "NAME"), QStringList{"late"});

    // A page reply that comes after a newer page request is dropped.
    SendMessage(grid, WM_DATACHANGE, MT_PAGE_DOWN, LPARAM(&args)); // page 3
    SendMessage(grid, WM_DATACHANGE, MT_PAGE_UP, LPARAM(&args));   // page 2 again
    // Index 3 is the request for page 3 and index 4 the newer one for page 2. The newer reply
    // comes first, and the older one must not replace it.
    auto page3 = run(captured.at(3).request);
    auto again2 = run(captured.at(4).request);
    deliver(captured.at(4), again2.get());
    deliver(captured.at(3), page3.get());
    QCOMPARE(rowNumbers(*grid).first(), QStringLiteral("101"));
    QCOMPARE(grid->CurrentPage, 2);

    // An edit reply finds its row by key even when rows moved; a repeated add reply adds one row.
    grid->SetFocusCell(5, 1);
    answer = QStringLiteral("<Contents><NAME>moved</NAME></Contents>");
    SendMessage(grid, WM_DATACHANGE, MT_EDIT, LPARAM(&args));
    // Taken before a row is removed; the refreshed page at the end has to be back at this number.
    const int rows = grid->GetRowCount();
    // The edited record, ID 105, moves from row 5 to row 4 while its reply is on the way, so only
    // its key still leads to it.
    grid->DeleteRow(1);
    auto edit2 = run(captured.last().request);
    deliver(captured.last(), edit2.get());
    QCOMPARE(grid->GetFieldText("NAME", 4), QStringLiteral("moved"));
    answer = QStringLiteral("<Contents><ID>999</ID><NAME>new</NAME><QTY>1</QTY></Contents>");
    SendMessage(grid, WM_DATACHANGE, MT_ADD, LPARAM(&args));
    auto add = run(captured.last().request);
    // A copy, because delivering the reply makes the grid post a new request, after which
    // captured.last() is no longer the add.
    const CapturedRequest addRequest = captured.last();
    deliver(addRequest, add.get());
    deliver(addRequest, add.get());
    // The add asks for its page again (once): the page comes whole, as the engine has it.
    QCOMPARE(captured.last().request.Command, int(REQ_QUERY));
    auto refreshed = run(captured.last().request);
    deliver(captured.last(), refreshed.get());
    QCOMPARE(grid->GetRowCount(), rows);
    // Every request has been answered or replaced, so nothing may be left waiting for a reply.
    QCOMPARE(grid->PendingReplyCount(), 0);
}

// The window closes the grid while the grid handles a save reply (the totals it passes on): the
// rest of the reply, and the reply's receiver, find the grid gone and stop.
void TestGridData::repliesSurviveTheGridClosing()
{
    DB_OR_SKIP();
    resetPeople();
    ScriptedPrompt prompt;
    for (const int command : {int(MT_ADD), int(MT_DELETE), int(MT_EDIT)}) {
        FakePanel panel;
        // A guarded pointer, since the grid is deleted in the middle of a message and the test has
        // to notice it without touching freed memory.
        QPointer<CGridCtrl> grid = makePeopleGrid(panel, QStringLiteral("select * from people order by ID"));
        // A sum is needed for the grid to send totals at all, and the totals message is what
        // closes the grid in this test.
        grid->SumField = QStringLiteral("total-QTY");
        grid->AddDlgName = QStringLiteral("a-1");
        grid->DataShowDlgName = QStringLiteral("e-2");
        // An empty question lets the delete run without asking, so no box is expected before the
        // grid is gone. The success tips are set on purpose: a box with "ok" would prove that the
        // handling went on after the deletion.
        grid->BeforeDelTip.clear();
        grid->AfterDelSuccessTip = grid->AfterAddSuccessTip = grid->AfterEditSuccessTip = QStringLiteral("ok");
        grid->Create(QRect(0, 0, 300, 200), &panel);
        grid->Services().OpenWindow = [command](CGridCtrl *, int, const QString &, QString *record, const GridServices::WindowAcceptor &) {
            *record = command == MT_ADD ? QStringLiteral("<Contents><ID>900</ID><NAME>closing</NAME></Contents>")
                                        : QStringLiteral("<Contents><NAME>closing</NAME></Contents>");
            return 1;
        };
        MessageArgs args;
        SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
        grid->SetFocusCell(2, 1);
        // Installed after the first refresh, because that page sends totals too and would delete
        // the grid before the command under test.
        panel.onTotals = [&grid] { delete grid.data(); };
        SendMessage(grid, WM_DATACHANGE, WPARAM(command), LPARAM(&args));
        QVERIFY(!grid);
        QVERIFY(prompt.boxes.isEmpty());
        // Delivers whatever is still queued while the panel exists, so that a late event for the
        // deleted grid would show up here.
        QCoreApplication::sendPostedEvents();
    }
    // 250 people, one added and one deleted; the edit does not change the number.
    QCOMPARE(column("select count(*) as N from people", "N"), QStringList{"250"});
}

// A detail grid's key value that holds the parameter's own name is put in once.
void TestGridData::detailKeyHoldingItsOwnName()
{
    DB_OR_SKIP();
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("lines"));
    grid->GridType = 1;
    grid->SQLText = QStringLiteral("select * from lines where ITEM=?ITEM or ITEM=?ITEM");
    grid->KeyConditionText = QStringLiteral("<Contents><ITEM KEY=\"ITEM\" TYPE=\"202\">x?ITEM</ITEM></Contents>");
    grid->Create(QRect(0, 0, 300, 200), &panel);
    // The grid has no master in the panel, so the key is set by hand and the request is marked and
    // started directly.
    grid->RequestPending = 1;
    grid->RequestData();
    // Both references get the whole value. If the filled text were searched again, the ?ITEM
    // inside the value would be replaced once more and the literal would grow.
    QCOMPARE(grid->WorkingSQL, QStringLiteral("select * from lines where ITEM='x?ITEM' or ITEM='x?ITEM'"));
}

void TestGridData::pageList()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("engine-independent");
    // Around page 120 the list holds the 101 numbers from 70 to 170, with a mark on either side
    // because 300 pages reach beyond both ends.
    QStringList pages = BuildPageList(120, 300);
    QCOMPARE(pages.first(), QStringLiteral("..."));
    QCOMPARE(pages.at(1), QStringLiteral("70"));
    QCOMPARE(pages.at(pages.size() - 2), QStringLiteral("170"));
    QCOMPARE(pages.last(), QStringLiteral("...."));
    QCOMPARE(BuildPageList(1, 3), QStringList({"1", "2", "3"}));
    // Page numbers of a reply at the ends of the int range: the window ends at the last page.
    const int top = std::numeric_limits<int>::max();
    // The window runs from top - 100 to top: 101 numbers and the backward mark make 102 entries.
    // With the current page at top, adding the full width to its start would overflow an int, so
    // the end must be limited without that sum. The smallest int checks the same at the lower end.
    pages = BuildPageList(top - 50, top);
    QCOMPARE(pages.size(), 102);
    QCOMPARE(pages.at(1), QString::number(top - 100));
    QCOMPARE(pages.last(), QString::number(top));
    pages = BuildPageList(top, top);
    QCOMPARE(pages.at(1), QString::number(top - 50));
    QCOMPARE(pages.last(), QString::number(top));
    QCOMPARE(BuildPageList(std::numeric_limits<int>::min(), 3), QStringList({"1", "2", "3"}));
}

void TestGridData::commandTable()
{
    DB_OR_SKIP();
    resetPeople();
    ScriptedPrompt prompt;
    FakePanel panel;
    // IDs 1 to 4 give small sums: QTY adds up to 10 and HALF, with one and a half times each, to
    // 15.
    CGridCtrl *grid = makePeopleGrid(panel, QStringLiteral("select ID, NAME, QTY, QTY * 1.5 as HALF from people where ID <= 4 order by ID"));
    grid->Create(QRect(0, 0, 300, 200), &panel);
    MessageArgs args;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QCOMPARE(grid->GetRowCount(), 5);

    // Column sums by type.
    MessageArgs sum;
    // The part before the @ is the control that receives the sum, and the part after it is the
    // column. An integer column is shown without decimals and HALF with the general precision.
    sum.Value = QStringLiteral("total@QTY");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_SUM_COLUMN, LPARAM(&sum)), LRESULT(1));
    QCOMPARE(panel.shown.value("total"), QStringLiteral("10"));
    sum.Value = QStringLiteral("half@HALF");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_SUM_COLUMN, LPARAM(&sum)), LRESULT(1));
    QCOMPARE(panel.shown.value("half"), QStringLiteral("15.00"));
    // Without a receiving control the command fails silently, while a text column is explained in
    // a box; that is why a single message is expected for both.
    sum.Value = QStringLiteral("@QTY");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_SUM_COLUMN, LPARAM(&sum)), LRESULT(0));
    sum.Value = QStringLiteral("t@NAME");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_SUM_COLUMN, LPARAM(&sum)), LRESULT(0));
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("所合计列不是数值型")});

    // Values of the focus row.
    MessageArgs get;
    get.Param = QStringLiteral("NAME");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_GET_VALUE, LPARAM(&get)), LRESULT(1));
    QCOMPARE(get.Value, QStringLiteral("P001"));
    // A value asked of the grid by its own name goes to the window once, not round and round.
    MessageArgs relay;
    relay.Target = QStringLiteral("people");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_GET_VALUE, LPARAM(&relay)), LRESULT(1));
    MessageArgs set;
    set.Value = QStringLiteral("<DATA><ITEM KEY=\"NAME\">neu</ITEM><ITEM KEY=\"NONE\">x</ITEM></DATA>");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_SET_VALUE, LPARAM(&set)), LRESULT(0));
    // Param "1" is what makes the grid take the values; without it the same document is answered
    // with 0. The unknown NONE does not keep NAME from being set.
    set.Param = QStringLiteral("1");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_SET_VALUE, LPARAM(&set)), LRESULT(1));
    QCOMPARE(grid->GetFieldText("NAME", 1), QStringLiteral("neu"));

    // Source, name and key information.
    MessageArgs source;
    // Param is used in both directions: it goes in as "1" and comes back as the name of the key
    // field, with the focus row's key in Value.
    source.Param = QStringLiteral("1");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_GET_SOURCE, LPARAM(&source)), LRESULT(1));
    // The statement as the grid asked for its page, its values beside it.
    QVERIFY(grid->LastPageRequest());
    QCOMPARE(source.Target, grid->LastPageRequest()->Sql);
    QCOMPARE(source.Values, grid->LastPageRequest()->Contents);
    QCOMPARE(source.Param, QStringLiteral("ID"));
    QCOMPARE(source.Value, QStringLiteral("1"));
    QCOMPARE(source.Delivered, 1);
    MessageArgs name;
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_GET_NAME, LPARAM(&name)), LRESULT(1));
    QCOMPARE(name.Value, grid->WorkingSQL);

    // A grid that asked for no page (no statement) sends no text messages; a statement with an
    // unfilled parameter is refused by the data service.
    grid->RememberPageRequest(CSendData());
    MessageArgs sms;
    sms.Value = QStringLiteral("PHONE@hello");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_MASS_SMS, LPARAM(&sms)), LRESULT(0));

    // A like-pattern whose value came back empty is refused; the filter stays.
    panel.values["kw"] = QString();
    MessageArgs fuzzy;
    fuzzy.Value = QStringLiteral("NAME like '%?kw%'");
    prompt.boxes.clear();
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_FUZZY_FILTER, LPARAM(&fuzzy)), LRESULT(0));
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("模糊查询不能为空")});
    QCOMPARE(grid->FilterText, QString());

    // The spreadsheet commands reach the exchange the program gives the grid.
    QList<int> excel;
    grid->Services().RunExcelDialog = [&](CGridCtrl *, int kind) { excel.append(kind); return 1; };
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_EXPORT_EXCEL, LPARAM(&args)), LRESULT(1));
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_EXPORT_SELECTED, LPARAM(&args)), LRESULT(1));
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_IMPORT_EXCEL, LPARAM(&args)), LRESULT(1));
    // Export is passed on as 1, export of the selected rows as 2 and import as 0.
    QCOMPARE(excel, QList<int>({1, 2, 0}));
    // Without one the grid says that the exchange is not there.
    grid->Services().RunExcelDialog = {};
    prompt.boxes.clear();
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_EXPORT_EXCEL, LPARAM(&args)), LRESULT(0));
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("本版本尚未提供电子表格的导入和导出")});
}

void TestGridData::massSmsAnswersWhetherPosted_data()
{
    QTest::addColumn<int>("routed");
    // The value is what the replaced PostRequest returns, and the command is expected to return
    // the same.
    QTest::newRow("posted") << 1;
    QTest::newRow("not posted") << 0;
}

// 群发短信 answers 1 only when its request went out; the request carries the statement of the
// grid's last page as designed, its values and filter beside it, and the number field with the
// template.
void TestGridData::massSmsAnswersWhetherPosted()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("engine-independent");
    QFETCH(int, routed);
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("people"));
    grid->Create(QRect(0, 0, 300, 200), &panel);
    // The last page is put in by hand, so no database is needed. Its value holds quotes to show
    // that it travels in Contents and is not worked into the statement.
    CSendData page;
    page.Sql = QStringLiteral("select * from people where NAME<>?n WhereFilter()");
    page.Contents = QStringLiteral("<Contents><ITEM KEY=\"n\">x' or '1'='1</ITEM></Contents>");
    page.Filter = QStringLiteral("ID>0");
    grid->RememberPageRequest(page);
    QList<CSendData> sent;
    grid->Services().PostRequest = [&](int tag, CSendData &request, QObject *) {
        // Keeps only the text message request, so anything else the grid may post does not disturb
        // the count.
        if (tag == CGridCtrl::TAG_MASS_SMS)
            sent.append(request);
        return routed;
    };
    MessageArgs sms;
    sms.Value = QStringLiteral("PHONE@hello ?NAME");
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_MASS_SMS, LPARAM(&sms)), LRESULT(routed));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().Command, int(REQ_SEND_SMS_LIST));
    QCOMPARE(sent.first().Sql, page.Sql);
    QCOMPARE(sent.first().Contents, page.Contents);
    QCOMPARE(sent.first().Filter, page.Filter);
    // The whole parameter goes along unsplit, with ?NAME still open in it; nothing is filled in on
    // the grid's side.
    QCOMPARE(sent.first().KeyField, QStringLiteral("PHONE@hello ?NAME"));
    QCOMPARE(sent.first().CtrlName, QStringLiteral("people"));
    QVERIFY(prompt.texts().isEmpty());
}

void TestGridData::massSmsNeedsNumberFieldAndText_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::newRow("no @") << QStringLiteral("PHONE");
    QTest::newRow("no number field") << QStringLiteral("@hello");
    QTest::newRow("no text") << QStringLiteral("PHONE@");
}

// 群发短信 whose parameter lacks the number field or the text sends nothing and says why.
void TestGridData::massSmsNeedsNumberFieldAndText()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("engine-independent");
    QFETCH(QString, parameter);
    ScriptedPrompt prompt;
    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("people"));
    grid->Create(QRect(0, 0, 300, 200), &panel);
    CSendData page;
    page.Sql = QStringLiteral("select * from people");
    // With a usable page in place the refusal can only come from the parameter.
    grid->RememberPageRequest(page);
    int sent = 0;
    grid->Services().PostRequest = [&](int, CSendData &, QObject *) { return ++sent; };
    MessageArgs sms;
    sms.Value = parameter;
    QCOMPARE(SendMessage(grid, WM_DATACHANGE, MT_MASS_SMS, LPARAM(&sms)), LRESULT(0));
    QCOMPARE(sent, 0);
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("群发短信的参数应为\"号码字段@短信内容\",短信没有发送")});
}

// A page answered in this process comes to the grid as rows; through a server it comes as the
// reply document. Both give the grid the same columns and texts, whatever the texts hold.
void TestGridData::pageRowsAsTheDocumentGivesThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("paged by the engine") << QStringLiteral("select * from texts order by ID");
    QTest::newRow("paging itself")
        << QStringLiteral("select * from texts order by ID LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
}

void TestGridData::pageRowsAsTheDocumentGivesThem()
{
    DB_OR_SKIP();
    QFETCH(QString, sql);
    const bool pg = isPostgres();
    // Builds a character by its code in the engine's own SQL, so control characters need not stand
    // in the statement text.
    const auto ch = [pg](int code) { return (pg ? QStringLiteral("chr(%1)") : QStringLiteral("char(%1)")).arg(code); };
    // The table is dropped at the end of a complete run only, so one left by a failed row has to
    // be cleared here.
    exec(QStringLiteral("drop table if exists texts"));
    QVERIFY(exec(QStringLiteral("create table texts (ID integer primary key, NOTE varchar(200), AMOUNT %1, MADE %2, DATA %3)")
                     .arg(pg ? "double precision" : "double", pg ? "timestamp" : "datetime", pg ? "bytea" : "blob")));
    // Texts that tend to change on their way through XML. A parser turns a bare carriage return
    // into a line feed, so the document has to carry it in escaped form. The last two set an empty
    // text beside NULL, which both forms have to treat alike.
    const QStringList notes = {
        QStringLiteral("'a' || %1 || %2 || 'b'").arg(ch(13), ch(10)), // a stored line break
        QStringLiteral("'tab' || %1 || 'x' || %2").arg(ch(9), ch(13)),
        QStringLiteral("'<&>\"'''"),
        QStringLiteral("'c' || %1 || 'd'").arg(ch(1)),      // no XML carries it
        QStringLiteral("'e' || %1 || 'f'").arg(ch(8)),      // nor this
        ch(0x1F600),
        QStringLiteral("''"),
        QStringLiteral("NULL"),
    };
    const QString bytes = pg ? QStringLiteral("'\\x00ff'::bytea") : QStringLiteral("x'00ff'");
    // The remainders mix NULL and real values differently from row to row. Row 1 has NULL in all
    // three further columns, and row 2 has a value in each. The very small amount is one whose
    // text could be written in more than one way.
    for (int i = 0; i < notes.size(); ++i)
        QVERIFY(exec(QStringLiteral("insert into texts values (%1, %2, %3, %4, %5)")
                         .arg(QString::number(i + 1), notes.at(i),
                              i % 2 ? QStringLiteral("0.0000001") : QStringLiteral("NULL"),
                              i % 3 ? QStringLiteral("'2024-03-05 13:45:10'") : QStringLiteral("NULL"),
                              i % 2 ? bytes : QStringLiteral("NULL"))));

    FakePanel panel;
    CGridCtrl *grid = makeGrid(panel, QStringLiteral("g"));
    grid->SQLText = sql;
    grid->DataList = QStringLiteral("texts");
    grid->DataKeyField = QStringLiteral("ID");
    grid->Create(QRect(0, 0, 300, 200), &panel);
    QList<CapturedRequest> captured;
    grid->Services().PostRequest = [&](int tag, CSendData &request, QObject *receiver) {
        captured.append({tag, request, receiver});
        return 1;
    };
    MessageArgs args;
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QCOMPARE(captured.size(), 1);
    // The grid itself asks for rows; switching this off in a copy of the request gives the answer
    // as a document.
    QVERIFY(captured.at(0).request.TakesRows);

    const std::unique_ptr<CGetData> rows = run(captured.at(0).request);
    QCOMPARE(rows->Status, 1);
    // The two forms exclude each other: a reply with rows has no document, and the other way
    // round.
    QVERIFY(rows->Rows);
    QVERIFY(rows->DataXml.isEmpty());
    CSendData asServer = captured.at(0).request;
    asServer.TakesRows = false;
    const std::unique_ptr<CGetData> document = run(asServer);
    QCOMPARE(document->Status, 1);
    QVERIFY(!document->Rows);
    QList<DataReplyColumn> columns;
    QList<RecordRow> records;
    QVERIFY(ReadRecordRows(document->DataXml, &columns, &records));

    // Columns are compared by name, type and attributes and also by whether type and attributes
    // were given at all, so an absent attribute is not confused with an empty one.
    QCOMPARE(rows->Rows->columns.size(), columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        const DataReplyColumn &mine = rows->Rows->columns.at(c);
        QCOMPARE(mine.name, columns.at(c).name);
        QCOMPARE(mine.type, columns.at(c).type);
        QCOMPARE(mine.attr, columns.at(c).attr);
        QCOMPARE(mine.hasType, columns.at(c).hasType);
        QCOMPARE(mine.hasAttr, columns.at(c).hasAttr);
    }
    QCOMPARE(rows->Rows->rows.size(), notes.size());
    QCOMPARE(records.size(), notes.size());
    for (int r = 0; r < records.size(); ++r) {
        const RecordRow &mine = rows->Rows->rows.at(r);
        // The number of children is compared besides the cells, so a difference in how a row was
        // made up shows even when its texts agree.
        QCOMPARE(mine.childCount, records.at(r).childCount);
        QCOMPARE(mine.cells.size(), records.at(r).cells.size());
        for (int c = 0; c < records.at(r).cells.size(); ++c) {
            QCOMPARE(mine.cells.at(c).name, records.at(r).cells.at(c).name);
            QCOMPARE(mine.cells.at(c).text, records.at(r).cells.at(c).text);
        }
    }

    // What the grid shows from each form.
    const auto deliver = [&](CGetData *reply) {
        if (captured.at(0).receiver)
            SendMessage(captured.at(0).receiver, WM_SOCKETRET, WPARAM(captured.at(0).tag), LPARAM(reply));
    };
    deliver(rows.get());
    const QStringList shown = gridColumn(*grid, QStringLiteral("NOTE"));
    QCOMPARE(shown.value(0), QStringLiteral("a\r\nb"));
    QCOMPARE(shown.value(1), QStringLiteral("tab\tx\r"));
    QCOMPARE(shown.value(2), QStringLiteral("<&>\"'"));
    // The control characters vanish in both forms. The rows could carry them, but then the same
    // record would look different depending on how the page arrived.
    QCOMPARE(shown.value(3), QStringLiteral("cd"));
    QCOMPARE(shown.value(4), QStringLiteral("ef"));
    QCOMPARE(shown.value(5), QString::fromUcs4(U"\U0001F600"));
    const QStringList amounts = gridColumn(*grid, QStringLiteral("AMOUNT"));
    const QStringList made = gridColumn(*grid, QStringLiteral("MADE"));
    const QStringList data = gridColumn(*grid, QStringLiteral("DATA"));
    // The first request has had its reply, so a second one is needed for the grid to accept the
    // document. The remembered texts of the first page are then the measure for the second.
    captured.clear();
    SendMessage(grid, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
    QCOMPARE(captured.size(), 1);
    deliver(document.get());
    QCOMPARE(gridColumn(*grid, QStringLiteral("NOTE")), shown);
    QCOMPARE(gridColumn(*grid, QStringLiteral("AMOUNT")), amounts);
    QCOMPARE(gridColumn(*grid, QStringLiteral("MADE")), made);
    QCOMPARE(gridColumn(*grid, QStringLiteral("DATA")), data);
    exec(QStringLiteral("drop table texts"));
}

// The classes with Q_OBJECT are defined in this source file, so their generated code has to be
// included at its end instead of being compiled from a header.
QTEST_MAIN(TestGridData)
#include "tst_griddata.moc"
