// The chart, map and HTML page controls on a fake page: the chart's document from a real grid of
// a designed window, the map's markers and track queries, the HTML page's function calls and its
// Exec runs of the message list.
#include "controls/CChartView.h"
#include "controls/CDTHtmlView.h"
#include "controls/CObjectHtml.h"
#include "controls/CProgress.h"
#include "foundation/ControlKinds.h"
#include "grid/CGridCtrl.h"
#include "panel/HostedPageBuilder.h"
#include "foundation/ProcessFacts.h"
#include "tests/controls/FakeHostedPage.h"
#include "tests/panel/HostedPanel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Sends window commands to page-hosting controls and checks what a fake page recorded: addresses
// shown, script functions called and their arguments. For the whole run the builders of the three
// control kinds are swapped for ones that make fake pages, and init fills the Sums table before
// each test. The chart and hidden-flag tests build a designed window in a HostedPanel, while the
// map and HTML tests create the control themselves and read its page from pages.last right after
// CreateCtrl. Drawing waits for the page to load, so those tests call finishLoad before they
// compare calls. Query results arrive later and are awaited with timeouts.
const QString kSeriesDocument = QStringLiteral(
    "{\"ChartType\":\"1\",\"ChartCaption\":\"Sum\",\"XCaption\":\"\",\"YCaption\":\"\",\"XAngle\":\"45\","
    "\"xAxis\":[\"Jan\",\"Feb\"],\"Series\":[{\"name\":\"Sales\",\"data\":[10,12]},"
    "{\"name\":\"Cost\",\"data\":[4,5]}]}");

// A window with the grid G1 over the monthly sums and the chart C1 it drives.
std::unique_ptr<CDlgFile1> chartWindow(int valueDirection)
{
    auto root = design::Window(QStringLiteral("图表"), 700, 400);
    auto grid = design::Grid(QStringLiteral("G1"), 0, QRect(10, 10, 300, 200));
    grid->Int5 = 100;
    grid->Str2 = QStringLiteral("select Month,Sales,Cost from Sums order by N");
    // Grid and chart name each other: Str9 of the grid points to C1 and Str2 of the chart to G1.
    // Renaming one control means changing the other's reference too.
    grid->Str9 = QStringLiteral("C1");
    root->Children.push_back(std::move(grid));
    auto chart = design::Control(CK_CHART, QStringLiteral("C1"), QRect(320, 10, 300, 200));
    chart->Str2 = QStringLiteral("G1");
    chart->Str3 = QStringLiteral("Month");
    // The parts before the dashes, Sales and Cost, come back as the series names in
    // kSeriesDocument, while Month from Str3 supplies the xAxis texts. Caption, type and angle set
    // below appear there as Sum, 1 and 45, the numbers written as strings.
    chart->Str4 = QStringLiteral("Sales-2;Cost-3");
    chart->Str5 = QStringLiteral("Sum");
    chart->Int5 = 1;
    chart->Int8 = 45;
    // With 0 each value column becomes a series over the months, as in kSeriesDocument. With 1
    // chartCommands gets a document of the focus row alone, with Sales and Cost on the axis.
    chart->Int11 = valueDirection;
    root->Children.push_back(std::move(chart));
    return root;
}

// Returns the control's own result, 1 for a command it takes and 0 for one it does not. The grid
// commands need sender, because the chart draws from the grid that sent the command.
int sendCommand(QWidget *control, int code, const QString &value = QString(),
                QString *answer = nullptr, QObject *sender = nullptr)
{
    MessageArgs args;
    args.Value = value;
    args.Sender = sender;
    // SendMessage returns only after the control has handled the command, so args can live on the
    // stack. The control writes its answer over args.Value, which is why the answer is copied out
    // afterwards.
    const int result = int(SendMessage(control, WM_DATACHANGE, WPARAM(code), LPARAM(&args)));
    if (answer)
        *answer = args.Value;
    return result;
}

QString messageItem(const QString &accept, int sendCondition, int type, const QString &param,
                    const QString &condition = QString())
{
    // The condition is element text and is escaped, so "?x > 3" is stored as "?x &gt; 3". The
    // param goes into an attribute as it stands, so callers must not pass quotes, ampersands or
    // angle brackets in it.
    return QStringLiteral("<ITEM ACCEPT=\"%1\" SENDCON=\"%2\" MESSAGETYPE=\"%3\" MESSAGEPAR=\"%4\">%5</ITEM>")
        .arg(accept)
        .arg(sendCondition)
        .arg(type)
        .arg(param, condition.toHtmlEscaped());
}

} // namespace

// Qt runs the private slots as tests, and a slot ending in _data supplies the rows for the test of
// the same name. QObject has to stay the first base, as moc requires. The pages member lives
// across all tests, so what one test leaves in it must be reset in init.
class TestHostedPages : public QObject, PanelCase {
    Q_OBJECT
    FakePages pages;

private slots:
    void initTestCase()
    {
        // The swap has to come before any HostedPanel is built, since the panel's controls get
        // their pages through these builders. The casts from Page() to FakeHostedPage in the chart
        // tests rely on it.
        for (int kind : {CK_CHART, CK_DITU, CK_OBJECTHTML})
            SetControlBuilder(kind, HostedPageBuilder(kind, pages.factory()));
    }
    // Puts the web engine factory back for the same three kinds. A kind added to initTestCase must
    // be added here as well.
    void cleanupTestCase()
    {
        for (int kind : {CK_CHART, CK_DITU, CK_OBJECTHTML})
            SetControlBuilder(kind, HostedPageBuilder(kind, CreateWebEnginePage));
    }
    void init()
    {
        QVERIFY(startCase());
        // Cost is a text column on purpose: chartFromGrid later stores 'n/a' in it, while 4 and 5
        // must still reach the document as plain numbers.
        QVERIFY(db->execute(QStringLiteral("create table Sums(N integer, Month varchar(10), Sales integer, Cost varchar(10))")));
        QVERIFY(db->execute(QStringLiteral("insert into Sums values(1,'Jan',10,4)")));
        QVERIFY(db->execute(QStringLiteral("insert into Sums values(2,'Feb',12,5)")));
        // Cleared so that a test cannot pick up the page of the test before it.
        pages.last = nullptr;
    }
    void cleanup() { finishCase(); }

    // The grid's data set reaches the chart as the exact series document; documents drawn before
    // the page has loaded wait, the later one replacing the earlier, and reach InitChart once.
    void chartFromGrid()
    {
        HostedPanel panel(*db, HostedPanel::Sheet, *chartWindow(0));
        QVERIFY(panel.isValid());
        auto *chart = panel.control<CChartView>(QStringLiteral("C1"));
        auto *grid = panel.control<CGridCtrl>(QStringLiteral("G1"));
        QVERIFY(chart && grid && chart->Page());
        FakeHostedPage *page = static_cast<FakeHostedPage *>(chart->Page());
        QCOMPARE(page->addresses,
                 QList<QUrl>{QUrl::fromLocalFile(g_process.ProgramDir + QStringLiteral("/Assist/Chart/Chart.html"))});
        // Two records make three rows because row 0 is the header, so the record for Feb is row 2.
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);
        // The page has not finished loading, so the document is held in PendingDocument and can be
        // compared before anything is drawn.
        QTRY_COMPARE_WITH_TIMEOUT(chart->PendingDocument(), kSeriesDocument, 30000);

        QVERIFY(db->execute(QStringLiteral("update Sums set Cost=6 where N=2")));
        panel.send(MT_REFRESH, QStringLiteral("G1"), QStringLiteral("1"));
        // Waiting for the new cost, 6 in place of 5, proves that the second document has replaced
        // the first one before the page is allowed to load.
        QTRY_VERIFY_WITH_TIMEOUT(chart->PendingDocument().contains(QStringLiteral("[4,6]")), 30000);
        QVERIFY(page->calls.isEmpty());
        page->finishLoad();
        QCOMPARE(page->calls.size(), 1);
        QCOMPARE(page->calls.at(0).name, QStringLiteral("InitChart"));
        // Only the later document may arrive, so the expected text is the first one with [4,5]
        // turned into [4,6]. An unchanged [4,5] here would mean that the outdated document was
        // delivered.
        QCOMPARE(page->calls.at(0).argument, QString(kSeriesDocument).replace(QStringLiteral("[4,5]"), QStringLiteral("[4,6]")));
        QVERIFY(chart->PendingDocument().isEmpty());

        // A quote in a cell and a value cell that holds no number keep the document valid JSON.
        QVERIFY(db->execute(QStringLiteral("update Sums set Month='a\"b', Cost='n/a' where N=1")));
        panel.send(MT_REFRESH, QStringLiteral("G1"), QStringLiteral("1"));
        // The page is loaded by now, so this document is not held back but becomes the second call
        // at once.
        QTRY_COMPARE_WITH_TIMEOUT(page->calls.size(), 2, 30000);
        QJsonParseError error;
        const QJsonObject doc = QJsonDocument::fromJson(page->calls.at(1).argument.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.value(QStringLiteral("xAxis")).toArray().at(0).toString(), QStringLiteral("a\"b"));
        const QJsonArray cost = doc.value(QStringLiteral("Series")).toArray().at(1).toObject().value(QStringLiteral("data")).toArray();
        // The cell 'n/a' becomes null instead of being dropped. That keeps the positions aligned
        // with xAxis: Cost is [null,6], and the 6 still belongs to Feb.
        QVERIFY2(cost.at(0).isNull(), page->calls.at(1).argument.toUtf8());
        QCOMPARE(cost.at(1).toInt(), 6);
    }

    // Each chart type builds its document form, or none.
    void chartTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ending");
        // Types 3 and 9 take one series only: the first value column, named in SignField, with its
        // numbers as a flat list instead of a list of named series.
        const QString single = QStringLiteral("\"SignField\":\"Sales\",\"xAxis\":[\"Jan\",\"Feb\"],\"Series\":[10,12]}");
        QTest::newRow("columns") << 1 << QStringLiteral("{\"name\":\"Cost\",\"data\":[4,5]}]}");
        QTest::newRow("pie") << 3 << single;
        QTest::newRow("3d pie") << 9 << single;
        // An empty ending means that this type must not call the page at all.
        QTest::newRow("4 none") << 4 << QString();
        QTest::newRow("7 none") << 7 << QString();
    }
    void chartTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, ending);
        HostedPanel panel(*db, HostedPanel::Sheet, *chartWindow(0));
        auto *chart = panel.control<CChartView>(QStringLiteral("C1"));
        auto *grid = panel.control<CGridCtrl>(QStringLiteral("G1"));
        QVERIFY(chart && grid);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);
        auto *page = static_cast<FakeHostedPage *>(chart->Page());
        page->finishLoad();
        // Loading may have delivered the document drawn when the grid filled. Clearing the calls
        // leaves only the redraw with the type set below.
        page->calls.clear();
        chart->ChartType = type;
        // The command counts as taken, result 1, even for types 4 and 7 that draw nothing, so only
        // the page's calls tell the two cases apart.
        QCOMPARE(sendCommand(chart, MT_REFRESH, QStringLiteral("1"), nullptr, grid), 1);
        if (ending.isEmpty()) {
            QVERIFY(page->calls.isEmpty());
            return;
        }
        QCOMPARE(page->calls.size(), 1);
        QVERIFY2(page->calls.at(0).argument.endsWith(ending), qPrintable(page->calls.at(0).argument));
        QVERIFY(page->calls.at(0).argument.startsWith(QStringLiteral("{\"ChartType\":\"%1\",\"ChartCaption\":\"Sum\"").arg(type)));
    }

    // A focus-row change ("0") redraws a chart of the focus row only; commands without a grid
    // draw nothing; the page commands only count pages; other codes are not taken.
    void chartCommands()
    {
        HostedPanel panel(*db, HostedPanel::Sheet, *chartWindow(1));
        auto *chart = panel.control<CChartView>(QStringLiteral("C1"));
        auto *grid = panel.control<CGridCtrl>(QStringLiteral("G1"));
        QVERIFY(chart && grid);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);
        auto *page = static_cast<FakeHostedPage *>(chart->Page());
        page->finishLoad();
        page->calls.clear();
        // The grid tells the chart of its new focus row itself.
        grid->SetFocusCell(2, 1);
        // Moving the focus to row 2 draws at once, with no wait. The row holds Feb, 12 and 5, so
        // the axis lists the value columns and the single series [12,5] carries the name of the
        // category column, Month.
        QCOMPARE(page->calls.size(), 1);
        QVERIFY(page->calls.at(0).argument.endsWith(
            QStringLiteral("\"xAxis\":[\"Sales\",\"Cost\"],\"Series\":[{\"name\":\"Month\",\"data\":[12,5]}]}")));
        // With ChartGetData at 0 a focus-row change is answered with 1 but not drawn. The next
        // command has no sender and so no grid, and again gives 1 without drawing. The one call
        // counted below is still the one from SetFocusCell.
        chart->ChartGetData = 0;
        QCOMPARE(sendCommand(chart, MT_REFRESH, QStringLiteral("0"), nullptr, grid), 1);
        QCOMPARE(sendCommand(chart, MT_REFRESH, QStringLiteral("1")), 1);
        QCOMPARE(page->calls.size(), 1);
        // With this setting a refresh is not taken at all: the result is 0 even though the grid is
        // given and the value asks for a full redraw.
        chart->ChartGetData = 2;
        QCOMPARE(sendCommand(chart, MT_REFRESH, QStringLiteral("1"), nullptr, grid), 0);

        QCOMPARE(sendCommand(chart, MT_PAGE_DOWN), 0);
        QCOMPARE(sendCommand(chart, MT_PAGE_UP), 0);
        QCOMPARE(sendCommand(chart, MT_FIRST_PAGE), 0);
        QCOMPARE(sendCommand(chart, MT_HIDE), 1);
        QVERIFY(chart->isHidden());
        QCOMPARE(sendCommand(chart, MT_SET_VALUE, QStringLiteral("x")), 0);
        QCOMPARE(sendCommand(chart, MT_MAP_MARK, QStringLiteral("x")), 0);
    }

    // Markers from values: the exact text, every placeholder filled or nothing called, values
    // escaped inside the page's strings.
    void mapMarkers()
    {
        QWidget window;
        auto *map = new CDTHtmlView;
        // The factory must be set before CreateCtrl, which makes the page. The page is then found
        // in pages.last.
        map->PageFactory = pages.factory();
        QVERIFY(map->CreateCtrl(QRect(0, 0, 300, 200), &window));
        FakeHostedPage *page = pages.last;
        QCOMPARE(page->addresses,
                 QList<QUrl>{QUrl::fromLocalFile(g_process.ProgramDir + QStringLiteral("/Assist/Gps/Ditu.html"))});
        page->finishLoad();

        // The value is a list of name=value pairs joined by "&". The comma in XY is part of its
        // value and reaches point unchanged, while isOpen and icon in the expected text come from
        // no pair.
        QCOMPARE(sendCommand(map, MT_MAP_MARK, QStringLiteral("Title=Car 7&Content=Moving&XY=116.40,39.91")), 1);
        QCOMPARE(page->calls.size(), 1);
        QCOMPARE(page->calls.at(0).name, QStringLiteral("CreateSingleMarker"));
        QCOMPARE(page->calls.at(0).argument,
                 QStringLiteral("{title:\"Car 7\",content:\"Moving\",point:\"116.40,39.91\",isOpen:0,"
                                "icon:{w:23,h:25,l:46,t:21,x:9,lb:12}}"));
        // XY is missing here, so the result is 0 and the count stays at 1: no half-filled marker
        // reaches the page.
        QCOMPARE(sendCommand(map, MT_MAP_MARK, QStringLiteral("Title=A&Content=B")), 0);
        QCOMPARE(page->calls.size(), 1);
        // Each quote gets a backslash and each backslash is doubled. Without the doubling, the
        // backslash ending the title would swallow its closing quote, and without the escaped
        // quotes the content could end its string early and add a field x of its own.
        QCOMPARE(sendCommand(map, MT_MAP_MARK, QStringLiteral("Title=say \"hi\"\\&Content=a\",x:\"&XY=1,2")), 1);
        QVERIFY2(page->calls.at(1).argument.startsWith(
                     QStringLiteral("{title:\"say \\\"hi\\\"\\\\\",content:\"a\\\",x:\\\"\",point:\"1,2\"")),
                 qPrintable(page->calls.at(1).argument));

        QCOMPARE(sendCommand(map, MT_MAP_CLEAR_MARKS), 1);
        QCOMPARE(sendCommand(map, MT_MAP_CLEAR_LINES), 1);
        QCOMPARE(page->calls.at(2).name, QStringLiteral("RemoveMarker"));
        QCOMPARE(page->calls.at(3).name, QStringLiteral("RemovePolyline"));
        QCOMPARE(page->calls.at(3).argument, QString());
        QCOMPARE(sendCommand(map, MT_REFRESH), 0);
    }

    // The track statement keeps the first line command's values; a value cannot change the
    // statement; the marker query places the first row; unfilled statements are not sent.
    void mapQueries()
    {
        QVERIFY(db->execute(QStringLiteral("create table Track(Car integer, N integer, Pos varchar(40))")));
        QVERIFY(db->execute(QStringLiteral("insert into Track values(7,1,'116.1,39.1'),(7,2,'116.2,39.2'),(9,1,'120,30')")));
        QVERIFY(db->execute(QStringLiteral("create table Marks(Car integer, T varchar(20), C varchar(20), P varchar(20))")));
        QVERIFY(db->execute(QStringLiteral("insert into Marks values(7,'A','a','1,1'),(7,'B','b','2,2'),(7,'C','c','3,3')")));
        QueryLog log(db->gateway());
        QWidget window;
        auto *map = new CDTHtmlView;
        map->PageFactory = pages.factory();
        map->TrackSql = QStringLiteral("select Pos from Track where Car=?car order by N");
        map->MarkerSql = QStringLiteral("select T,C,P from Marks where Car=?car");
        QVERIFY(map->CreateCtrl(QRect(0, 0, 300, 200), &window));
        FakeHostedPage *page = pages.last;
        page->finishLoad();

        const QString line = QStringLiteral(
            "[{style:\"solid\",weight:4,color:\"#f00\",opacity:0.6,points:[\"116.1,39.1\",\"116.2,39.2\"]}]");
        QCOMPARE(sendCommand(map, MT_MAP_LINE, QStringLiteral("car=7")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(page->calls.size(), 1, 30000);
        QCOMPARE(page->calls.at(0).name, QStringLiteral("addPolyline"));
        QCOMPARE(page->calls.at(0).argument, line);
        // This command asks for car 9, whose only point is 120,30, yet the result must equal the
        // line of car 7. A second query is sent, but its text still holds Car=7 from the first
        // command.
        QCOMPARE(sendCommand(map, MT_MAP_LINE, QStringLiteral("car=9")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(page->calls.size(), 2, 30000);
        QCOMPARE(page->calls.at(1).argument, line);
        QCOMPARE(log.queries().size(), 2);
        QCOMPARE(log.queries().at(1).sql, QStringLiteral("select Pos from Track where Car=7 order by N"));

        // Three rows match car 7, but one marker is drawn, from row A. The columns T, C and P fill
        // title, content and point.
        QCOMPARE(sendCommand(map, MT_MAP_SQL_MARK, QStringLiteral("car=7")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(page->calls.size(), 3, 30000);
        QVERIFY(page->calls.at(2).argument.startsWith(QStringLiteral("{title:\"A\",content:\"a\",point:\"1,1\",isOpen")));
        // A value that tries to widen the condition stays one text value: no rows, no marker.
        QCOMPARE(sendCommand(map, MT_MAP_SQL_MARK, QStringLiteral("car=7 or 1=1")), 1);
        // A number is put in bare, as in Car=7 above, while other text is quoted as a whole. The
        // words "or 1=1" therefore stay inside the compared value.
        QCOMPARE(log.queries().last().sql, QStringLiteral("select T,C,P from Marks where Car='7 or 1=1'"));
        // Nothing fills ?car, so the marker command is refused with 0. The line command at the end
        // of this test answers 1 in the same situation, so there the query log is what shows that
        // nothing was sent.
        QCOMPARE(sendCommand(map, MT_MAP_SQL_MARK, QStringLiteral("other=1")), 0);
        // Answers to queries arrive later, so the count is checked after a pause. Checked at once,
        // it would still be 3 even if a marker were on its way.
        QTest::qWait(50);
        QCOMPARE(page->calls.size(), 3);

        // Without a parameter window a statement with "?" is never sent.
        auto *open = new CDTHtmlView;
        // A new control is needed here, because the first map already keeps a filled track
        // statement and would send that one again.
        open->PageFactory = pages.factory();
        open->TrackSql = QStringLiteral("select Pos from Track where Car=?car");
        QVERIFY(open->CreateCtrl(QRect(0, 0, 10, 10), &window));
        const qsizetype sent = log.queries().size();
        QCOMPARE(sendCommand(open, MT_MAP_LINE, QStringLiteral("bus=1")), 1);
        QCOMPARE(log.queries().size(), sent);
    }

    // The hidden flags of the HTML page (Ext2, beside the scroll bars in Ext1) and of the progress
    // bar (Ext1) come back in both hosts: the controls are created hidden.
    void hiddenFlagsInBothHosts_data()
    {
        QTest::addColumn<int>("host");
        QTest::newRow("tab page") << int(HostedPanel::Sheet);
        QTest::newRow("pop-up") << int(HostedPanel::Popup);
    }
    void hiddenFlagsInBothHosts()
    {
        QFETCH(int, host);
        auto root = design::Window(QStringLiteral("W"), 700, 400);
        auto hidden = design::Control(CK_OBJECTHTML, QStringLiteral("H1"), QRect(10, 10, 100, 100));
        hidden->Ext1 = 1;
        // H1 sets both flags, so the checks can tell them apart: Ext1 must arrive in ScrollBars
        // and Ext2 must hide the control. H2 has Ext1 at 0 and must stay shown.
        hidden->Ext2 = 1;
        auto shown = design::Control(CK_OBJECTHTML, QStringLiteral("H2"), QRect(120, 10, 100, 100));
        shown->Ext1 = 0;
        auto progress = design::Control(CK_PROGRESS, QStringLiteral("P1"), QRect(10, 120, 300, 20));
        progress->Ext1 = 1;
        root->Children.push_back(std::move(hidden));
        root->Children.push_back(std::move(shown));
        root->Children.push_back(std::move(progress));
        HostedPanel panel(*db, HostedPanel::Host(host), *root);
        QVERIFY(panel.isValid());
        auto *h1 = panel.control<CObjectHtml>(QStringLiteral("H1"));
        auto *h2 = panel.control<CObjectHtml>(QStringLiteral("H2"));
        auto *p1 = panel.control<CProgress>(QStringLiteral("P1"));
        QVERIFY(h1 && h2 && p1);
        // isHidden tells whether the widget itself was hidden, not whether its window is on
        // screen, so the check does not depend on the host being shown.
        QVERIFY(h1->isHidden());
        QCOMPARE(h1->ScrollBars, 1);
        QVERIFY(!h2->isHidden());
        QCOMPARE(h2->ScrollBars, 0);
        QVERIFY(p1->isHidden());
        QCOMPARE(p1->Hidden, 1);
    }

    // A web address is known by its http start in either letter case, and drive paths and paths
    // with a leading slash are local files as they stand. A leading backslash means the program
    // folder: "\Assist\a.htm" becomes ProgramDir + "/Assist/a.htm". Slash and backslash at the
    // start therefore lead to different places.
    void pageAddress_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QUrl>("address");
        QTest::newRow("web") << QStringLiteral("HTTP://host/a.htm") << QUrl(QStringLiteral("HTTP://host/a.htm"));
        QTest::newRow("drive") << QStringLiteral("C:\\pages\\a.htm") << QUrl::fromLocalFile(QStringLiteral("C:\\pages\\a.htm"));
        QTest::newRow("root") << QStringLiteral("/srv/a.htm") << QUrl::fromLocalFile(QStringLiteral("/srv/a.htm"));
        QTest::newRow("program") << QStringLiteral("\\Assist\\a.htm")
                                 << QUrl::fromLocalFile(g_process.ProgramDir + QStringLiteral("/Assist/a.htm"));
    }
    void pageAddress()
    {
        QFETCH(QString, page);
        QFETCH(QUrl, address);
        QCOMPARE(CObjectHtml::PageAddress(page), address);
    }

    // MT_RUN_HTML_FUNCTION calls one function name with one argument and answers its result;
    // malformed values do nothing and names that are no identifier are not called.
    void htmlFunctions_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("argument"); // the argument of the call; null: no call
        QTest::addColumn<QString>("answer");
        QTest::newRow("comma") << QStringLiteral("f(a,b)") << QStringLiteral("a,b") << QStringLiteral("<a,b>");
        // The literal "" is empty but not null, so a call with an empty argument is expected. Only
        // a null QString() in this column stands for no call.
        QTest::newRow("empty") << QStringLiteral("f()") << QStringLiteral("") << QStringLiteral("<>");
        QTest::newRow("chinese") << QStringLiteral("f(班级)") << QStringLiteral("班级") << QStringLiteral("<班级>");
        // A value of the wrong form comes back as the answer just as it was sent. In the last two
        // rows the form is right but no function can be called, and there the answer is emptied.
        QTest::newRow("no bracket") << QStringLiteral("f") << QString() << QStringLiteral("f");
        QTest::newRow("bracket first") << QStringLiteral("(x)") << QString() << QStringLiteral("(x)");
        QTest::newRow("unclosed") << QStringLiteral("f(x") << QString() << QStringLiteral("f(x");
        QTest::newRow("script") << QStringLiteral("alert(1);f(x)") << QString() << QString();
        QTest::newRow("missing") << QStringLiteral("g(x)") << QString() << QString();
    }
    void htmlFunctions()
    {
        QFETCH(QString, value);
        QFETCH(QString, argument);
        QFETCH(QString, answer);
        QWidget window;
        auto *html = new CObjectHtml;
        html->PageFactory = pages.factory();
        html->HtmlFile = QStringLiteral("\\Assist\\a.htm");
        // Scroll bars must be chosen before CreateCtrl, because the page receives its options when
        // it is made. The two checks on page->options read them back.
        html->ScrollBars = 0;
        QVERIFY(html->CreateCtrl(QRect(0, 0, 100, 100), &window));
        FakeHostedPage *page = pages.last;
        QVERIFY(page->options.withExec);
        QVERIFY(!page->options.scrollBars);
        // The function wraps its argument in angle brackets, so the answer "<a,b>" shows both that
        // the whole text came in as one argument and that the result travelled back.
        page->functions.insert(QStringLiteral("f"), [](const QString &a) { return u'<' + a + u'>'; });
        page->finishLoad();
        QString result;
        // The result is 1 in every row, malformed values included, so success has to be read from
        // the answer and the calls.
        QCOMPARE(sendCommand(html, MT_RUN_HTML_FUNCTION, value, &result), 1);
        QCOMPARE(result, answer);
        QCOMPARE(page->calls.size(), argument.isNull() ? 0 : 1);
        if (!argument.isNull())
            QCOMPARE(page->calls.at(0).argument, argument);
        QCOMPARE(sendCommand(html, MT_UPDATE_URL, QString()), 0);
        QCOMPARE(sendCommand(html, MT_UPDATE_URL, QStringLiteral("http://host/b")), 1);
        QCOMPARE(page->addresses.last(), QUrl(QStringLiteral("http://host/b")));
        QCOMPARE(sendCommand(html, MT_GET_VALUE), 0);
    }

    // "更新URL": the address as the designer stored it shows the control's own page, with Exec;
    // an address built from a value shows a page without Exec, and only a web address or a page
    // inside the program folder.
    void updateUrl_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("fromValues");
        QTest::addColumn<QUrl>("address"); // empty: refused with a message
        QTest::addColumn<bool>("own");
        const QString home = g_process.ProgramDir;
        QTest::newRow("designer's web address") << QStringLiteral("http://host/b") << false
                                                << QUrl(QStringLiteral("http://host/b")) << true;
        QTest::newRow("designer's absolute path") << QStringLiteral("/srv/a.htm") << false
                                                  << QUrl::fromLocalFile(QStringLiteral("/srv/a.htm")) << true;
        QTest::newRow("value web address") << QStringLiteral("http://elsewhere/") << true
                                           << QUrl(QStringLiteral("http://elsewhere/")) << false;
        QTest::newRow("value page in the program folder")
            << QStringLiteral("\\Pages\\p.htm") << true << QUrl::fromLocalFile(home + QStringLiteral("/Pages/p.htm")) << false;
        QTest::newRow("value path outside") << QStringLiteral("/home/u/secret.txt") << true << QUrl() << false;
        // This value begins with a backslash like a page of the program folder. Only after the
        // ".." steps are resolved does it show that it leaves the folder.
        QTest::newRow("value climbing out") << QStringLiteral("\\..\\..\\etc\\passwd") << true << QUrl() << false;
        QTest::newRow("value drive path") << QStringLiteral("C:\\u\\secret.txt") << true << QUrl() << false;
        // The text starts with the letters http but has another scheme, so a test for those
        // letters alone would let it through.
        QTest::newRow("value other scheme") << QStringLiteral("httpx:alert(1)") << true << QUrl() << false;
    }
    void updateUrl()
    {
        QFETCH(QString, page);
        QFETCH(bool, fromValues);
        QFETCH(QUrl, address);
        QFETCH(bool, own);
        QWidget window;
        auto *html = new CObjectHtml;
        html->PageFactory = pages.factory();
        html->HtmlFile = QStringLiteral("\\Assist\\a.htm");
        QVERIFY(html->CreateCtrl(QRect(0, 0, 100, 100), &window));
        FakeHostedPage *fake = pages.last;
        QCOMPARE(fake->ownAddresses, QList<bool>{true});
        // The arguments are built by hand because sendCommand has no way to set FromValues, the
        // flag that separates the designer's address from one built from values.
        MessageArgs args;
        args.Value = page;
        args.FromValues = fromValues;
        QCOMPARE(int(SendMessage(html, WM_DATACHANGE, MT_UPDATE_URL, LPARAM(&args))), 1);
        if (address.isEmpty()) {
            // A refusal still answers 1. What shows it is the unchanged address list, holding just
            // the page from CreateCtrl, and the message naming the address as it was given.
            QCOMPARE(fake->addresses.size(), 1);
            QCOMPARE(prompt->texts(),
                     QStringList{QStringLiteral("页面地址 %1 不能打开:只能打开网址或程序目录下的页面。").arg(page)});
            return;
        }
        QVERIFY(prompt->boxes.isEmpty());
        QCOMPARE(fake->addresses.last(), address);
        QCOMPARE(fake->ownAddresses.last(), own);
    }

    // Exec runs the numbered entry or every entry with the page's values; values enter conditions
    // as script literals; an unfillable condition stops the walk with a warning.
    void exec_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sent"); // "target=value" of each command sent
        QTest::addColumn<bool>("result");
        // The number before "@" picks an entry, counted from 1, and the pairs after it fill the
        // placeholders: entry 2 is B with "?x", so B=5 is sent. Without an "@", as in the next
        // row, every entry is tried.
        QTest::newRow("second") << QStringLiteral("2@x=5") << QStringList{QStringLiteral("B=5")} << true;
        QTest::newRow("all") << QStringLiteral("x=5")
                             << QStringList{QStringLiteral("A=a-5"), QStringLiteral("B=5"), QStringLiteral("C=c")} << true;
        // A number past the last entry, or none before the "@", which counts as zero, sends
        // nothing and still succeeds. A negative number runs all entries.
        QTest::newRow("beyond") << QStringLiteral("9@") << QStringList() << true;
        QTest::newRow("zero") << QStringLiteral("@x=5") << QStringList() << true;
        // No value for x is given, so ?x becomes empty text. A and B are sent with nothing in its
        // place, and C is sent because the second half of its condition, '' == '', is true.
        QTest::newRow("negative") << QStringLiteral("-1@")
                                  << QStringList{QStringLiteral("A=a-"), QStringLiteral("B="), QStringLiteral("C=c")} << true;
        // "0||1" is a text in the condition, not script: 'x' > 3 is false.
        QTest::newRow("literal") << QStringLiteral("x=0||1") << QStringList{QStringLiteral("A=a-0||1"), QStringLiteral("B=0||1")} << true;
        // A page value holding "?" is a value: only a "?" of the designer's condition stops.
        QTest::newRow("value holding a question mark")
            << QStringLiteral("x=?") << QStringList{QStringLiteral("A=a-?"), QStringLiteral("B=?")} << true;
    }
    void exec()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sent);
        QFETCH(bool, result);
        RecordingWindow window;
        auto *html = new CObjectHtml;
        html->PageFactory = pages.factory();
        // Only C has SENDCON 1 and a condition. With x=5 the test 5 > 3 holds and C is sent, while
        // texts such as "0||1" and "?" are neither above 3 nor empty, so C is left out.
        html->MessageQueue = QStringLiteral("<Contents>") + messageItem(QStringLiteral("A"), 0, MT_SET_VALUE, QStringLiteral("a-?x"))
            + messageItem(QStringLiteral("B"), 0, MT_SET_VALUE, QStringLiteral("?x"))
            + messageItem(QStringLiteral("C"), 1, MT_SET_VALUE, QStringLiteral("c"), QStringLiteral("?x > 3 || ?x == ''"))
            + QStringLiteral("</Contents>");
        QVERIFY(html->CreateCtrl(QRect(0, 0, 100, 100), &window));
        // The control hands its Exec callback to the page in CreateCtrl. The test calls it
        // directly, as the page's script would, and does not need finishLoad for that.
        QVERIFY(pages.last->Exec);
        QCOMPARE(pages.last->Exec(text), result);
        QStringList got;
        for (const auto &c : window.commands) {
            QCOMPARE(c.code, int(MT_SET_VALUE));
            // Target and value are joined in the order of arrival, so the comparison also checks
            // that the entries ran in list order.
            got.append(c.target + u'=' + c.value);
        }
        QCOMPARE(got, sent);
        QCOMPARE(prompt->boxes.size(), result ? 0 : 1);
        if (!result)
            QCOMPARE(prompt->boxes.at(0).caption, QStringLiteral("警告"));
    }
};

// The tests create widgets, so the application object made by this macro has to be a QApplication,
// which Qt chooses when the widgets module is used. The moc include below is needed because a
// class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestHostedPages)
#include "tst_hostedpages.moc"
