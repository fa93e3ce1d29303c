// The hosted pages on the real web engine, headless: the chart page and the offline map page load
// from the program folder's Assist/ and hold the series, the marker and the track line handed to
// them; an HTML page answers a function call and reaches Exec, and a page it links to does not.
#include "controls/CChartView.h"
#include "controls/CDTHtmlView.h"
#include "controls/CObjectHtml.h"
#include "controls/WebEnginePage.h"
#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Settings.h"
#include "platform/XmlText.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/TempHome.h"
#include "tests/controls/FakeHostedPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

// Milliseconds. The waits below end as soon as their condition holds, so this generous limit costs
// time only when a page fails to answer.
constexpr int kPageWait = 30000;

// Makes the missing parent folders first, since opening a file for writing does not create them.
// An existing file is overwritten. The result is false when the folder, the open or a full write
// fails; the file is closed when the function returns.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

// The page's answer to a summary function, once it has one.
QJsonObject summary(HostedPageView *view, const QString &function)
{
    // Stays empty when the wait runs out.
    QString text;
    (void)QTest::qWaitFor([&] {
        // An empty text counts as "not ready yet" and the call is repeated. qWaitFor runs the
        // event loop between tries, which the page needs to make progress.
        text = view->CallScriptFunction(function, QString(), true);
        return !text.isEmpty();
    }, kPageWait);
    // After a timeout the empty text parses to an empty object. The failure then shows in the
    // caller's comparisons, as missing values, and not here.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Runs script in the page shown by a control; its result once the page has answered.
QVariant runScript(HostedPageView *view, const QString &code)
{
    // A control without a page and a page whose view is not a QWebEngineView both end as null
    // here, and the caller gets an invalid QVariant.
    auto *web = qobject_cast<QWebEngineView *>(view->Page() ? view->Page()->View() : nullptr);
    if (!web)
        return QVariant();
    // The flag is kept apart from the value because a script may finish with undefined, which
    // looks the same as no answer yet.
    struct Answer {
        bool done = false;
        QVariant value;
    };
    // Shared with the callback, which may still be called after the wait below has timed out and
    // this function has returned; a reference to a local would dangle then.
    auto answer = std::make_shared<Answer>();
    // Returns at once; the result comes later through the event loop, so the wait that follows has
    // to keep that loop running.
    web->page()->runJavaScript(code, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    (void)QTest::qWaitFor([answer] { return answer->done; }, kPageWait);
    return answer->value;
}

// Answers every request with "served:" and the path, readable by any page.
class LoopbackHttp : public QTcpServer {
public:
    LoopbackHttp()
    {
        // Connections are served from the test's own event loop, so an answer goes out only while
        // the test is waiting, for example inside runScript.
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Several connections may be pending at one signal; the loop takes them until null is
            // returned.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    // The request line "GET /1/2/3.png HTTP/1.1" split at spaces has the path at
                    // index 1, which gives the body "served:/1/2/3.png".
                    const QByteArray body = "served:" + request.split(' ').value(1);
                    // The open Access-Control-Allow-Origin header takes away the cross-origin
                    // reason for a refusal. When a probe reports "refused" for this server, the
                    // cause is therefore the limits set on the page and not a missing header.
                    socket->write("HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: text/plain\r\n"
                                  "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the bytes written above have been sent.
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one and two servers can run side by side. A
        // failed listen is not reported here; the user of the class checks isListening().
        listen(QHostAddress::LocalHost);
    }
    // Meaningful only while the server listens, as the port is taken from it. Two servers differ
    // in nothing but the port, and so count as different origins to a page.
    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
};

// What a page's script can read: each address read by a synchronous request, "refused" when the
// request fails; and whether a script could open a window.
const char kReachProbe[] = R"JS(
(function (addresses) {
    var out = {};
    Object.keys(addresses).forEach(function (key) {
        try {
            var x = new XMLHttpRequest();
            x.open("GET", addresses[key], false);
            x.send();
            out[key] = "read:" + x.responseText;
        } catch (e) {
            out[key] = "refused";
        }
    });
    out.window = window.open("about:blank") ? "opened" : "none";
    return JSON.stringify(out);
})(%1)
)JS";

// Puts the addresses into the probe as an object literal, the argument of its function. The result
// has the same keys, each with "read:" and the body or "refused", plus the key "window". A page
// that does not answer gives an empty object.
QJsonObject probeReach(HostedPageView *view, const QJsonObject &addresses)
{
    const QString code = QString::fromUtf8(kReachProbe)
                             .arg(QString::fromUtf8(QJsonDocument(addresses).toJson(QJsonDocument::Compact)));
    return QJsonDocument::fromJson(runScript(view, code).toString().toUtf8()).object();
}

// Sends one command to a control and returns the control's result. The same Value field carries
// the argument in and the reply out, so if the control writes nothing back, answer receives the
// value that was sent.
int sendCommand(QWidget *control, int code, const QString &value, QString *answer = nullptr,
                bool fromValues = false)
{
    MessageArgs args;
    args.Value = value;
    args.FromValues = fromValues;
    // The control gets the address of a local, and its reply is read from it right after, so the
    // message has to be handled before this call returns.
    const int result = int(SendMessage(control, WM_DATACHANGE, WPARAM(code), LPARAM(&args)));
    if (answer)
        *answer = args.Value;
    return result;
}

} // namespace

// The test functions share one temporary home folder, which also serves as the program folder.
// Pages written by one function or data row are still there for the next, so a test that needs a
// fresh file has to replace it itself.
class TestWebPages : public QObject {
    Q_OBJECT
    TempHome home;

private slots:
    void initTestCase()
    {
        // Set before any control is made, because the controls look for their pages under the
        // program folder.
        g_process.ProgramDir = home.path();
        QVERIFY(home.copyAssist());
        // Checked here because a failure in initTestCase skips the tests at once with this
        // message; otherwise a missing library would show only as a long page timeout.
        QVERIFY2(QFile::exists(home.file(QStringLiteral("Assist/Chart/chart.min.js"))), "the build copies Chart.js");
    }

    // A document drawn before the page loads reaches Chart.js once it has.
    void chartPage()
    {
        QWidget window;
        window.resize(500, 360);
        auto *chart = new CChartView;
        chart->ChartType = 1;
        chart->SignField = QStringLiteral("Month");
        // The number after each name agrees with that field's column in the grid below: Sales is
        // column 2, Cost is column 3.
        chart->DataGetField = QStringLiteral("Sales-2;Cost-3");
        chart->ChartCaption = QStringLiteral("Sum");
        QVERIFY(chart->CreateCtrl(QRect(0, 0, 480, 340), &window));
        window.show();
        // Three rows of four cells in one list: row 0 holds the field names and column 0 the row
        // numbers.
        const QStringList cells{QStringLiteral(""), QStringLiteral("Month"), QStringLiteral("Sales"), QStringLiteral("Cost"),
                                QStringLiteral("1"), QStringLiteral("Jan"), QStringLiteral("10"), QStringLiteral("4"),
                                QStringLiteral("2"), QStringLiteral("Feb"), QStringLiteral("12"), QStringLiteral("5")};
        ChartGrid grid;
        grid.rows = 3;
        grid.columns = 4;
        // Holds its own copy of the cells, so the function stays valid wherever the grid is kept.
        // Row 1, column 2 is index 1 * 4 + 2 = 6, the text "10"; row 2, column 3 is index 11, the
        // text "5".
        grid.text = [cells](int row, int column) { return cells.at(row * 4 + column); };
        // Has to stay ahead of the wait for the page: drawn after it, the chart would no longer
        // test that an early document is kept until the page can take it.
        chart->DrawChart(grid);
        QTRY_VERIFY_WITH_TIMEOUT(chart->PageLoaded(), kPageWait);
        const QJsonObject shown = summary(chart, QStringLiteral("ChartSummary"));
        QCOMPARE(shown.value(QStringLiteral("type")).toString(), QStringLiteral("bar"));
        QCOMPARE(shown.value(QStringLiteral("labels")).toArray(), (QJsonArray{QStringLiteral("Jan"), QStringLiteral("Feb")}));
        const QJsonArray series = shown.value(QStringLiteral("series")).toArray();
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Sales"));
        // Compared with numbers: the cell texts "10" and "12" must have become JSON numbers on the
        // way, as an array of strings would not be equal.
        QCOMPARE(series.at(0).toObject().value(QStringLiteral("data")).toArray(), (QJsonArray{10, 12}));
        QCOMPARE(series.at(1).toObject().value(QStringLiteral("data")).toArray(), (QJsonArray{4, 5}));
    }

    // The offline map shows a marker with its texts and a track line from the track query.
    void mapPage()
    {
        DesignDatabase db;
        QVERIFY(db.isValid());
        QVERIFY(db.execute(QStringLiteral("create table Track(Car integer, N integer, Pos varchar(40))")));
        QVERIFY(db.execute(QStringLiteral("insert into Track values(7,1,'116.30,39.90'),(7,2,'116.40,39.91')")));
        QWidget window;
        window.resize(500, 360);
        auto *map = new CDTHtmlView;
        // The ?car placeholder is filled from the "car=7" sent with MT_MAP_LINE. The order by N
        // fixes the order of the line's points, which the comparison at the end depends on.
        map->TrackSql = QStringLiteral("select Pos from Track where Car=?car order by N");
        QVERIFY(map->CreateCtrl(QRect(0, 0, 480, 340), &window));
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(map->PageLoaded(), kPageWait);
        // The value is a list of key=value parts joined by "&". The quotes in Content are there to
        // show that they reach the page unharmed.
        QCOMPARE(sendCommand(map, MT_MAP_MARK, QStringLiteral("Title=Car 7&Content=Moving \"fast\"&XY=116.40,39.91")), 1);
        QCOMPARE(sendCommand(map, MT_MAP_LINE, QStringLiteral("car=7")), 1);
        QJsonObject shown;
        // The comma expression fetches a new summary at each try and then tests it, so after the
        // wait shown holds the very answer that passed. The checks below read that one.
        QTRY_VERIFY_WITH_TIMEOUT((shown = summary(map, QStringLiteral("MapSummary")),
                                  shown.value(QStringLiteral("lines")).toArray().size() == 1),
                                 kPageWait);
        const QJsonArray markers = shown.value(QStringLiteral("markers")).toArray();
        QCOMPARE(markers.size(), 1);
        const QJsonObject marker = markers.at(0).toObject();
        QCOMPARE(marker.value(QStringLiteral("title")).toString(), QStringLiteral("Car 7"));
        QCOMPARE(marker.value(QStringLiteral("content")).toString(), QStringLiteral("Moving \"fast\""));
        // The page reports coordinates with six decimals, so the 116.40 that was sent comes back
        // as 116.400000.
        QCOMPARE(marker.value(QStringLiteral("point")).toString(), QStringLiteral("116.400000,39.910000"));
        QCOMPARE(shown.value(QStringLiteral("lines")).toArray().at(0).toArray(),
                 (QJsonArray{QStringLiteral("116.300000,39.900000"), QStringLiteral("116.400000,39.910000")}));

        // The result 1 is the control's answer to the command; whether the marker has gone is
        // asked of the page itself, repeatedly, below.
        QCOMPARE(sendCommand(map, MT_MAP_CLEAR_MARKS, QString()), 1);
        QTRY_VERIFY_WITH_TIMEOUT(summary(map, QStringLiteral("MapSummary"))
                                     .value(QStringLiteral("markers")).toArray().isEmpty(),
                                 kPageWait);
    }

    // Values a user can store show on the map as the text they are: in the marker's popup and in
    // its tooltip, from the marker query (whose reply leaves out what XML cannot carry).
    void mapMarkerTexts_data()
    {
        QTest::addColumn<QString>("value");
        // If this were inserted as markup, the failing image would run its handler. The next two
        // rows try to break out of a script block and out of a quoted attribute.
        QTest::newRow("img") << QStringLiteral("<img src=x onerror=\"document.title='ran in '+location.protocol\">");
        QTest::newRow("script end") << QStringLiteral("</script><script>document.title='ran'</script>");
        QTest::newRow("attribute end") << QStringLiteral("\"'><svg onload=\"document.title='ran'\">");
        // The "&amp;" has to appear as these five characters; decoding it once too often would
        // show a bare "&".
        QTest::newRow("ampersand") << QStringLiteral("A & B &amp;");
        // These three characters end a CDATA section, so a reply that wrapped the value in one
        // without care would be cut short here.
        QTest::newRow("CDATA end") << QStringLiteral("x]]>y");
        // XML 1.0 does not allow this character even as a numeric reference; the same is true of
        // the two characters in the rows below.
        QTest::newRow("U+0001") << (QStringLiteral("a") + QChar(1) + u'b');
        QTest::newRow("vertical tab") << (QStringLiteral("a") + QChar(0x0b) + u'b');
        QTest::newRow("U+FFFF") << (QStringLiteral("a") + QChar(0xffff) + u'b');
    }
    void mapMarkerTexts()
    {
        QFETCH(QString, value);
        DesignDatabase db;
        QVERIFY(db.isValid());
        QVERIFY(db.execute(QStringLiteral("create table Marks(Title varchar(200), Content varchar(200), Pos varchar(40))")));
        // The value is bound and not pasted into the statement, so its quotes reach the table as
        // they are. The prefix on the content tells it apart from the title.
        QVERIFY(ExecuteBound(db.db(), QStringLiteral("insert into Marks values(?, ?, '116.40,39.91')"),
                             {value, QStringLiteral("内容 ") + value}));
        QWidget window;
        window.resize(500, 360);
        auto *map = new CDTHtmlView;
        map->MarkerSql = QStringLiteral("select Title, Content, Pos from Marks");
        QVERIFY(map->CreateCtrl(QRect(0, 0, 480, 340), &window));
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(map->PageLoaded(), kPageWait);
        QCOMPARE(sendCommand(map, MT_MAP_SQL_MARK, QString()), 1);
        QJsonArray markers;
        QTRY_VERIFY_WITH_TIMEOUT((markers = summary(map, QStringLiteral("MapSummary")).value(QStringLiteral("markers")).toArray(),
                                  markers.size() == 1),
                                 kPageWait);
        // The expected text starts from what the database returns and not from the value inserted,
        // so a character changed by the storage itself does not count against the map.
        CADORecordset stored(&db.db());
        QVERIFY(stored.OpenQuery(QStringLiteral("select Title from Marks")));
        stored.MoveFirst();
        QString title;
        QVERIFY(stored.GetFieldString(QStringLiteral("Title"), title));
        const QString shown = XmlCarriableText(title);
        QCOMPARE(markers.at(0).toObject().value(QStringLiteral("title")).toString(), shown);
        QCOMPARE(markers.at(0).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("内容 ") + shown);
        // Reads what the map library has really rendered. The tooltip and the popup are opened
        // first so that their elements exist. textContent gives the text a user sees, while the
        // count of img, svg and script elements rises above 0 if a value was parsed as markup.
        const QJsonObject texts = QJsonDocument::fromJson(runScript(map, QStringLiteral(R"JS(
(function () {
    var out = null;
    markers.eachLayer(function (m) {
        m.openTooltip();
        var tip = m.getTooltip().getElement();
        out = { tooltip: tip.textContent, tooltipMarkup: tip.querySelectorAll("img,svg,script").length };
        m.openPopup();
        var popup = m.getPopup().getElement();
        out.popup = popup.querySelector(".leaflet-popup-content").textContent;
        out.popupMarkup = popup.querySelectorAll("img,svg,script").length;
    });
    return JSON.stringify(out);
})()
)JS")).toString().toUtf8()).object();
        QCOMPARE(texts.value(QStringLiteral("tooltip")).toString(), shown);
        // The default of -1 keeps a missing answer from passing as a count of 0.
        QCOMPARE(texts.value(QStringLiteral("tooltipMarkup")).toInt(-1), 0);
        // textContent joins the popup's title and content without a separator, so the expected
        // text is simply one after the other.
        QCOMPARE(texts.value(QStringLiteral("popup")).toString(), shown + QStringLiteral("内容 ") + shown);
        QCOMPARE(texts.value(QStringLiteral("popupMarkup")).toInt(-1), 0);
    }

    // The map reaches its own folder and its tile server only, the chart its own folder only;
    // neither opens windows.
    void programPagesReach()
    {
        // Lies in the program folder but outside both pages' folders, so neither page may read it.
        // The file written next lies in the map's folder and is open to the map alone.
        QVERIFY(writeFile(home.file(QStringLiteral("secret.txt")), "secret"));
        QVERIFY(writeFile(home.file(QStringLiteral("Assist/Gps/own.txt")), "own"));
        LoopbackHttp tiles;
        // Behaves just like the tile server but is named in no setting, so a difference between
        // the two can come only from what the page is allowed to reach.
        LoopbackHttp other;
        QVERIFY(tiles.isListening() && other.isListening());
        WriteSetting(QStringLiteral("Gps"), QStringLiteral("TileUrl"), tiles.address(QStringLiteral("/{z}/{x}/{y}.png")));
        QWidget window;
        window.resize(500, 700);
        auto *map = new CDTHtmlView;
        QVERIFY(map->CreateCtrl(QRect(0, 0, 480, 340), &window));
        auto *chart = new CChartView;
        QVERIFY(chart->CreateCtrl(QRect(0, 350, 480, 340), &window));
        // Cleared as soon as both controls are made, so later tests do not find it. The map must
        // have taken the address by then, since it is still expected to reach that server below.
        WriteSetting(QStringLiteral("Gps"), QStringLiteral("TileUrl"), QString());
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(map->PageLoaded() && chart->PageLoaded(), kPageWait);
        const QJsonObject addresses{
            {QStringLiteral("secret"), QUrl::fromLocalFile(home.file(QStringLiteral("secret.txt"))).toString()},
            {QStringLiteral("own"), QUrl::fromLocalFile(home.file(QStringLiteral("Assist/Gps/own.txt"))).toString()},
            {QStringLiteral("tiles"), tiles.address(QStringLiteral("/1/2/3.png"))},
            {QStringLiteral("other"), other.address(QStringLiteral("/x"))},
        };
        const QJsonObject fromMap = probeReach(map, addresses);
        QCOMPARE(fromMap.value(QStringLiteral("secret")).toString(), QStringLiteral("refused"));
        QCOMPARE(fromMap.value(QStringLiteral("own")).toString(), QStringLiteral("read:own"));
        QCOMPARE(fromMap.value(QStringLiteral("tiles")).toString(), QStringLiteral("read:served:/1/2/3.png"));
        QCOMPARE(fromMap.value(QStringLiteral("other")).toString(), QStringLiteral("refused"));
        QCOMPARE(fromMap.value(QStringLiteral("window")).toString(), QStringLiteral("none"));
        // The same addresses are tried again from the chart. Here even "own" and "tiles" must be
        // refused, because both belong to the map.
        const QJsonObject fromChart = probeReach(chart, addresses);
        QCOMPARE(fromChart.value(QStringLiteral("secret")).toString(), QStringLiteral("refused"));
        QCOMPARE(fromChart.value(QStringLiteral("own")).toString(), QStringLiteral("refused"));
        QCOMPARE(fromChart.value(QStringLiteral("tiles")).toString(), QStringLiteral("refused"));
        QCOMPARE(fromChart.value(QStringLiteral("other")).toString(), QStringLiteral("refused"));
        QCOMPARE(fromChart.value(QStringLiteral("window")).toString(), QStringLiteral("none"));
    }

    // "更新URL" with an address built from a value shows the page without Exec; the designer's
    // own address keeps it.
    void valueAddressWithoutExec_data()
    {
        QTest::addColumn<bool>("fromValues");
        QTest::addColumn<QString>("answer");
        QTest::newRow("designer's address") << false << QStringLiteral("true");
        QTest::newRow("address from a value") << true << QStringLiteral("false");
    }
    void valueAddressWithoutExec()
    {
        QFETCH(bool, fromValues);
        QFETCH(QString, answer);
        // The page asks Exec itself and keeps the answer.
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("Pages"))));
        // QFile::copy does not overwrite, so without this the second data row would fail on the
        // file left by the first.
        QFile::remove(home.file(QStringLiteral("Pages/asks.html")));
        // The source folder comes from the LUMO_SOURCE_DIR environment variable; when it is unset
        // the path is wrong and the copy fails here.
        QVERIFY(QFile::copy(qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/pages/asks-exec.html"),
                            home.file(QStringLiteral("Pages/asks.html"))));
        QVERIFY(writeFile(home.file(QStringLiteral("Pages/start.html")), "<html><body>start</body></html>"));
        RecordingWindow window;
        window.resize(400, 300);
        auto *html = new CObjectHtml;
        // A path with a leading backslash is meant from the program folder, here the temporary
        // home where Pages was just made.
        html->HtmlFile = QStringLiteral("\\Pages\\start.html");
        // One message entry: MT_SET_VALUE for the target P, with ?x standing for the x named in
        // the page's Exec call. Without an entry there would be no command for the last check to
        // count.
        html->MessageQueue = design::BehaviourList({{{{QStringLiteral("ACCEPT"), QStringLiteral("P")},
                                                       {QStringLiteral("SENDCON"), QStringLiteral("0")},
                                                       {QStringLiteral("MESSAGETYPE"), QString::number(MT_SET_VALUE)},
                                                       {QStringLiteral("MESSAGEPAR"), QStringLiteral("?x")}},
                                                      QString()}});
        QVERIFY(html->CreateCtrl(QRect(0, 0, 380, 280), &window));
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(html->PageLoaded(), kPageWait);
        // The two data rows differ only in fromValues, so any difference in the page's answer
        // comes from that flag.
        QCOMPARE(sendCommand(html, MT_UPDATE_URL, QStringLiteral("\\Pages\\asks.html"), nullptr, fromValues), 1);
        QString got;
        // The new page may still be loading, so its function is called again until there is an
        // answer.
        QTRY_VERIFY_WITH_TIMEOUT((sendCommand(html, MT_RUN_HTML_FUNCTION, QStringLiteral("ExecAnswer()"), &got),
                                  !got.isEmpty()),
                                 kPageWait);
        QCOMPARE(got, answer);
        // Checks the effect as well as the page's own word: the designer's address leaves one
        // recorded command, the address from a value none.
        QCOMPARE(window.commands.size(), fromValues ? 0 : 1);
    }

    // The control's own page answers a call and runs the message list through Exec; a page
    // reached by following a link from it has no Exec.
    void htmlPageExec()
    {
        // On load this page calls Exec with x=5. Follow clicks the link from inside the page, so
        // the next page is reached by navigation and not by a command to the control.
        QVERIFY(writeFile(home.file(QStringLiteral("Pages/own.html")), R"(<html><body>
<a id="next" href="next.html">next</a>
<script>
function Answer(a) { return "own:" + a; }
function Follow() { document.getElementById("next").click(); }
window.addEventListener("load", function () { window.external.Exec("1@x=5"); });
</script></body></html>)"));
        // Has the same function name with another prefix, so an answer tells which page is
        // showing. Its Exec call uses x=9, which would stand out as a second command.
        QVERIFY(writeFile(home.file(QStringLiteral("Pages/next.html")), R"(<html><body><script>
function Answer(a) { return "next:" + a; }
window.addEventListener("load", function () { window.external.Exec("1@x=9"); });
</script></body></html>)"));
        RecordingWindow window;
        window.resize(400, 300);
        auto *html = new CObjectHtml;
        html->HtmlFile = home.file(QStringLiteral("Pages/own.html"));
        html->MessageQueue = design::BehaviourList({{{{QStringLiteral("ACCEPT"), QStringLiteral("P")},
                                                       {QStringLiteral("SENDCON"), QStringLiteral("0")},
                                                       {QStringLiteral("MESSAGETYPE"), QString::number(MT_SET_VALUE)},
                                                       {QStringLiteral("MESSAGEPAR"), QStringLiteral("?x")}},
                                                      QString()}});
        QVERIFY(html->CreateCtrl(QRect(0, 0, 380, 280), &window));
        window.show();
        // Waiting for the command also covers the loading of the page, since Exec is called from
        // its load event.
        QTRY_COMPARE_WITH_TIMEOUT(window.commands.size(), 1, kPageWait);
        QCOMPARE(window.commands.at(0).target, QStringLiteral("P"));
        // From "1@x=5" the x fills the ?x of MESSAGEPAR, so the target P receives 5.
        QCOMPARE(window.commands.at(0).value, QStringLiteral("5"));
        QString answer;
        // The text between the parentheses arrives as a single argument: Answer has one parameter,
        // and a split at the comma would give "own:a".
        QCOMPARE(sendCommand(html, MT_RUN_HTML_FUNCTION, QStringLiteral("Answer(a,b)"), &answer), 1);
        QCOMPARE(answer, QStringLiteral("own:a,b"));

        sendCommand(html, MT_RUN_HTML_FUNCTION, QStringLiteral("Follow()"));
        // Until the link has been followed the first page still answers, with "own:x". The loop
        // therefore waits for the exact text and not just for any answer.
        QTRY_VERIFY_WITH_TIMEOUT((sendCommand(html, MT_RUN_HTML_FUNCTION, QStringLiteral("Answer(x)"), &answer),
                                  answer == QLatin1String("next:x")),
                                 kPageWait);
        // The linked page's Exec on load would have arrived by now.
        QTest::qWait(1500);
        // Still the one command from the first page.
        QCOMPARE(window.commands.size(), 1);
    }
};

// Written out in place of QTEST_MAIN because the web engine has to be prepared before the
// QApplication is constructed. The return value is the result of qExec, so failed tests give a
// nonzero exit code.
int main(int argc, char *argv[])
{
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestWebPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webpages.moc"
