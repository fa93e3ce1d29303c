// The hosted pages on the real web engine, headless: the chart page and the offline map page load
// from the program folder's Assist/ and hold the series, the marker and the track line handed to
// them; an HTML page answers a function call and reaches Exec, and a page it links to does not.
#include "controls/CChartView.h"
#include "controls/CDTHtmlView.h"
#include "controls/CObjectHtml.h"
#include "controls/WebEnginePage.h"
#include "foundation/ProcessFacts.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/TempHome.h"
#include "tests/controls/FakeHostedPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

constexpr int kPageWait = 30000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

// The page's answer to a summary function, once it has one.
QJsonObject summary(HostedPageView *view, const QString &function)
{
    QString text;
    (void)QTest::qWaitFor([&] {
        text = view->CallScriptFunction(function, QString(), true);
        return !text.isEmpty();
    }, kPageWait);
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

int sendCommand(QWidget *control, int code, const QString &value, QString *answer = nullptr)
{
    MessageArgs args;
    args.Value = value;
    const int result = int(SendMessage(control, WM_DATACHANGE, WPARAM(code), LPARAM(&args)));
    if (answer)
        *answer = args.Value;
    return result;
}

} // namespace

class TestWebPages : public QObject {
    Q_OBJECT
    TempHome home;

private slots:
    void initTestCase()
    {
        g_process.ProgramDir = home.path();
        QVERIFY(home.copyAssist());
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
        chart->DataGetField = QStringLiteral("Sales-2;Cost-3");
        chart->ChartCaption = QStringLiteral("Sum");
        QVERIFY(chart->CreateCtrl(QRect(0, 0, 480, 340), &window));
        window.show();
        const QStringList cells{QStringLiteral(""), QStringLiteral("Month"), QStringLiteral("Sales"), QStringLiteral("Cost"),
                                QStringLiteral("1"), QStringLiteral("Jan"), QStringLiteral("10"), QStringLiteral("4"),
                                QStringLiteral("2"), QStringLiteral("Feb"), QStringLiteral("12"), QStringLiteral("5")};
        ChartGrid grid;
        grid.rows = 3;
        grid.columns = 4;
        grid.text = [cells](int row, int column) { return cells.at(row * 4 + column); };
        chart->DrawChart(grid);
        QTRY_VERIFY_WITH_TIMEOUT(chart->PageLoaded(), kPageWait);
        const QJsonObject shown = summary(chart, QStringLiteral("ChartSummary"));
        QCOMPARE(shown.value(QStringLiteral("type")).toString(), QStringLiteral("bar"));
        QCOMPARE(shown.value(QStringLiteral("labels")).toArray(), (QJsonArray{QStringLiteral("Jan"), QStringLiteral("Feb")}));
        const QJsonArray series = shown.value(QStringLiteral("series")).toArray();
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Sales"));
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
        map->TrackSql = QStringLiteral("select Pos from Track where Car=?car order by N");
        QVERIFY(map->CreateCtrl(QRect(0, 0, 480, 340), &window));
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(map->PageLoaded(), kPageWait);
        QCOMPARE(sendCommand(map, MT_MAP_MARK, QStringLiteral("Title=Car 7&Content=Moving \"fast\"&XY=116.40,39.91")), 1);
        QCOMPARE(sendCommand(map, MT_MAP_LINE, QStringLiteral("car=7")), 1);
        QJsonObject shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = summary(map, QStringLiteral("MapSummary")),
                                  shown.value(QStringLiteral("lines")).toArray().size() == 1),
                                 kPageWait);
        const QJsonArray markers = shown.value(QStringLiteral("markers")).toArray();
        QCOMPARE(markers.size(), 1);
        const QJsonObject marker = markers.at(0).toObject();
        QCOMPARE(marker.value(QStringLiteral("title")).toString(), QStringLiteral("Car 7"));
        QCOMPARE(marker.value(QStringLiteral("content")).toString(), QStringLiteral("Moving \"fast\""));
        QCOMPARE(marker.value(QStringLiteral("point")).toString(), QStringLiteral("116.400000,39.910000"));
        QCOMPARE(shown.value(QStringLiteral("lines")).toArray().at(0).toArray(),
                 (QJsonArray{QStringLiteral("116.300000,39.900000"), QStringLiteral("116.400000,39.910000")}));

        QCOMPARE(sendCommand(map, MT_MAP_CLEAR_MARKS, QString()), 1);
        QTRY_VERIFY_WITH_TIMEOUT(summary(map, QStringLiteral("MapSummary"))
                                     .value(QStringLiteral("markers")).toArray().isEmpty(),
                                 kPageWait);
    }

    // The control's own page answers a call and runs the message list through Exec; a page
    // reached by following a link from it has no Exec.
    void htmlPageExec()
    {
        QVERIFY(writeFile(home.file(QStringLiteral("Pages/own.html")), R"(<html><body>
<a id="next" href="next.html">next</a>
<script>
function Answer(a) { return "own:" + a; }
function Follow() { document.getElementById("next").click(); }
window.addEventListener("load", function () { window.external.Exec("1@x=5"); });
</script></body></html>)"));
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
        QTRY_COMPARE_WITH_TIMEOUT(window.commands.size(), 1, kPageWait);
        QCOMPARE(window.commands.at(0).target, QStringLiteral("P"));
        QCOMPARE(window.commands.at(0).value, QStringLiteral("5"));
        QString answer;
        QCOMPARE(sendCommand(html, MT_RUN_HTML_FUNCTION, QStringLiteral("Answer(a,b)"), &answer), 1);
        QCOMPARE(answer, QStringLiteral("own:a,b"));

        sendCommand(html, MT_RUN_HTML_FUNCTION, QStringLiteral("Follow()"));
        QTRY_VERIFY_WITH_TIMEOUT((sendCommand(html, MT_RUN_HTML_FUNCTION, QStringLiteral("Answer(x)"), &answer),
                                  answer == QLatin1String("next:x")),
                                 kPageWait);
        // The linked page's Exec on load would have arrived by now.
        QTest::qWait(1500);
        QCOMPARE(window.commands.size(), 1);
    }
};

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestWebPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webpages.moc"
