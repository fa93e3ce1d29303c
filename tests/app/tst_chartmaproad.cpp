// Client road of the hosted pages: the client starts on a new "Access" system database, the
// administrator logs in, and "销售图表" opens as a tab with a grid of monthly sums, its chart and
// the offline map. The chart page draws the grid's rows; a button puts a vehicle's marker and
// track on the map. The picture docs/panel-chart-map.png comes from this road.
#include "controls/CChartView.h"
#include "controls/CDTHtmlView.h"
#include "controls/CEditCh.h"
#include "controls/CObjectHtml.h"
#include "controls/CWBButton.h"
#include "controls/WebEnginePage.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "grid/CGridCtrl.h"
#include "panel/CSheetFormView.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
constexpr int kPageWait = 30000;

// A button's message list: each command to the map with its parameter as the item's text.
QString messages(const QList<QPair<int, QString>> &commands)
{
    QList<design::ListItem> items;
    for (const auto &[type, value] : commands)
        items.append({{{QStringLiteral("ACCEPT"), QStringLiteral("Map1")},
                       {QStringLiteral("SENDCON"), QStringLiteral("0")},
                       {QStringLiteral("MESSAGETYPE"), QString::number(type)}},
                      value});
    return design::BehaviourList(items);
}

// "销售图表": the grid of monthly sums drives the chart beside it; under them the map, and a
// button that shows car 7's position and track on it.
std::unique_ptr<CDlgFile1> salesWindow()
{
    auto root = design::Window(QStringLiteral("销售图表"), 900, 560);
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 10, 300, 230));
    grid->Str2 = QStringLiteral("select Month,Sales,Cost from Sums order by N");
    grid->Str9 = QStringLiteral("Chart1");
    grid->Int5 = 100;
    root->Children.push_back(std::move(grid));
    auto chart = design::Control(CK_CHART, QStringLiteral("Chart1"), QRect(320, 10, 560, 230));
    chart->Str2 = QStringLiteral("Grid0");
    chart->Str3 = QStringLiteral("Month");
    chart->Str4 = QStringLiteral("Sales-2;Cost-3");
    chart->Str5 = QStringLiteral("月度销售");
    chart->Str6 = QStringLiteral("月份");
    chart->Str7 = QStringLiteral("金额");
    chart->Int5 = 1;
    root->Children.push_back(std::move(chart));
    auto map = design::Control(CK_DITU, QStringLiteral("Map1"), QRect(10, 284, 870, 236));
    map->Str3 = QStringLiteral("select Pos from Track where Car=?car order by N");
    root->Children.push_back(std::move(map));
    auto button = design::Control(CK_BUTTON, QStringLiteral("定位"), QRect(10, 250, 90, 26));
    button->Str2 = QStringLiteral("定位");
    button->Str8 = messages({{MT_MAP_MARK, QStringLiteral("Title=Car 7&Content=Moving&XY=116.40,39.91")},
                             {MT_MAP_LINE, QStringLiteral("car=7")}});
    root->Children.push_back(std::move(button));
    return root;
}

// "网页": an HTML page control Web1 and two buttons that change its address: "打开" to the
// address typed into the edit Addr, "帮助" to an address the designer wrote.
std::unique_ptr<CDlgFile1> pageWindow()
{
    auto root = design::Window(QStringLiteral("网页"), 700, 400);
    root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("Addr"), QRect(10, 10, 300, 22)));
    auto web = design::Control(CK_OBJECTHTML, QStringLiteral("Web1"), QRect(10, 80, 660, 300));
    web->Str2 = QStringLiteral("\\Pages\\start.html");
    web->Str3 = design::BehaviourList({{{{QStringLiteral("ACCEPT"), QStringLiteral("Addr")},
                                         {QStringLiteral("SENDCON"), QStringLiteral("0")},
                                         {QStringLiteral("MESSAGETYPE"), QString::number(MT_SET_VALUE)},
                                         {QStringLiteral("MESSAGEPAR"), QStringLiteral("?x")}},
                                        QString()}});
    root->Children.push_back(std::move(web));
    const auto button = [](const QString &caption, int left, const QString &address) {
        auto b = design::Control(CK_BUTTON, caption, QRect(left, 40, 90, 26));
        b->Str2 = caption;
        b->Str8 = design::BehaviourList({{{{QStringLiteral("ACCEPT"), QStringLiteral("Web1")},
                                           {QStringLiteral("SENDCON"), QStringLiteral("0")},
                                           {QStringLiteral("MESSAGETYPE"), QString::number(MT_UPDATE_URL)}},
                                          address}});
        return b;
    };
    root->Children.push_back(button(QStringLiteral("打开"), 10, QStringLiteral("?Addr")));
    root->Children.push_back(button(QStringLiteral("帮助"), 110, QStringLiteral("\\Pages\\asks.html")));
    return root;
}

bool writePage(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

template <typename T>
T *control(PanelEngine &panel, const QString &name)
{
    for (const CtrlEntry &entry : panel.AllControls)
        if (entry.name == name)
            return qobject_cast<T *>(entry.control.data());
    return nullptr;
}

QJsonObject summary(HostedPageView *view, const QString &function)
{
    const QString text = view->CallScriptFunction(function, QString(), true);
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

class TestChartMapRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        QVERIFY(home.copyAssist());
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "create table Sums(N integer, Month varchar(10), Sales integer, Cost integer)",
                "insert into Sums values(1,'一月',10,4),(2,'二月',12,5),(3,'三月',9,6),(4,'四月',15,7)",
                "create table Track(Car integer, N integer, Pos varchar(40))",
                "insert into Track values(7,1,'116.20,39.80'),(7,2,'116.30,39.86'),(7,3,'116.40,39.91')",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'销售',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'销售图表',2,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'网页',2,0)",
            },
            .granted = {1, 2, 3},
            .designs = {{2, salesWindow()}, {3, pageWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void chartAndMapInTheRunningClient()
    {
        frame->showNormal();
        frame->resize(1180, 800);
        frame->OnCommand(2);
        QCoreApplication::processEvents();
        auto *sheet = qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
        QVERIFY(sheet);
        PanelEngine &panel = sheet->Panel();
        auto *grid = control<CGridCtrl>(panel, QStringLiteral("Grid0"));
        auto *chart = control<CChartView>(panel, QStringLiteral("Chart1"));
        auto *map = control<CDTHtmlView>(panel, QStringLiteral("Map1"));
        auto *button = control<CWBButton>(panel, QStringLiteral("定位"));
        QVERIFY(grid && chart && map && button);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 5, 30000);

        // The grid's rows reach the chart page once it has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(chart->PageLoaded() && map->PageLoaded(), kPageWait);
        QJsonObject shown;
        QTRY_VERIFY_WITH_TIMEOUT(!(shown = summary(chart, QStringLiteral("ChartSummary"))).isEmpty(), kPageWait);
        QCOMPARE(shown.value(QStringLiteral("labels")).toArray().size(), 4);
        QCOMPARE(shown.value(QStringLiteral("series")).toArray().at(0).toObject().value(QStringLiteral("data")).toArray(),
                 (QJsonArray{10, 12, 9, 15}));

        // The button puts the car's position and track on the offline map.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((shown = summary(map, QStringLiteral("MapSummary")),
                                  shown.value(QStringLiteral("lines")).toArray().size() == 1
                                      && shown.value(QStringLiteral("markers")).toArray().size() == 1),
                                 kPageWait);
        QCOMPARE(shown.value(QStringLiteral("lines")).toArray().at(0).toArray().size(), 3);
        QCOMPARE(shown.value(QStringLiteral("markers")).toArray().at(0).toObject().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Car 7"));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));

        // The picture of the running program for the documentation, when asked for.
        QVERIFY(clientroad::SaveScreenshot(frame, QStringLiteral("panel-chart-map.png"), 800));
    }

    // The HTML page's address from a typed value: a page outside the program folder is refused
    // with a message; a page inside it is shown without window.external.Exec, which the page the
    // designer named keeps.
    void htmlPageAddressFromValue()
    {
        // The page asks Exec itself and keeps the answer.
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("Pages"))));
        QFile::remove(home.file(QStringLiteral("Pages/asks.html")));
        QVERIFY(QFile::copy(qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/pages/asks-exec.html"),
                            home.file(QStringLiteral("Pages/asks.html"))));
        QVERIFY(writePage(home.file(QStringLiteral("Pages/start.html")), "<html><body>start</body></html>"));
        frame->OnCommand(3);
        auto *sheet = qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
        QVERIFY(sheet);
        PanelEngine &panel = sheet->Panel();
        QTRY_VERIFY_WITH_TIMEOUT(control<CObjectHtml>(panel, QStringLiteral("Web1")), 30000);
        auto *web = control<CObjectHtml>(panel, QStringLiteral("Web1"));
        auto *addr = control<CEditCh>(panel, QStringLiteral("Addr"));
        auto *open = control<CWBButton>(panel, QStringLiteral("打开"));
        auto *help = control<CWBButton>(panel, QStringLiteral("帮助"));
        QVERIFY(web && addr && open && help);
        QTRY_VERIFY_WITH_TIMEOUT(web->PageLoaded(), kPageWait);
        const auto execAnswer = [web] {
            MessageArgs args;
            args.Value = QStringLiteral("ExecAnswer()");
            SendMessage(web, WM_DATACHANGE, MT_RUN_HTML_FUNCTION, LPARAM(&args));
            return args.Value;
        };
        prompt->boxes.clear();

        const QString outside = home.file(QStringLiteral("Pages/../../secret.html"));
        addr->setText(outside);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(prompt->texts(),
                 QStringList{QStringLiteral("页面地址 %1 不能打开:只能打开网址或程序目录下的页面。").arg(outside)});
        prompt->boxes.clear();

        addr->setText(QStringLiteral("\\Pages\\asks.html"));
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(web->PageLoaded(), kPageWait);
        QString answer;
        QTRY_VERIFY_WITH_TIMEOUT(!(answer = execAnswer()).isEmpty(), kPageWait);
        QCOMPARE(answer, QStringLiteral("false"));
        QCOMPARE(addr->text(), QStringLiteral("\\Pages\\asks.html"));

        QTest::mouseClick(help, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(web->PageLoaded(), kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(!(answer = execAnswer()).isEmpty(), kPageWait);
        QCOMPARE(answer, QStringLiteral("true"));
        // The designer's page ran the message list: ?x from its Exec call.
        QTRY_COMPARE_WITH_TIMEOUT(addr->text(), QStringLiteral("7"), kPageWait);
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    void cleanupTestCase()
    {
        if (frame)
            frame->close();
    }
};

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    QApplication application(argc, argv);
    TestChartMapRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chartmaproad.moc"
