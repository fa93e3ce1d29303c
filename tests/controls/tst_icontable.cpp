// The icon table and its image tiles in real panels of both hosts over a real SQLite system
// database: the tile layout and stored positions, icon rules by column type and the icon cache,
// paging into the window's controls, the filters, presses that run the message list, and the
// arrangement scheme: design mode, dragging a tile, saving it by its key, changing the background.
#include "controls/CIconView.h"
#include "controls/CImgButton.h"
#include "controls/CListBoxCh.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/TempHome.h"
#include "tests/panel/HostedPanel.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

// Drives an icon view the way a running panel does and checks the tiles, control values, prompts
// and table rows that result. A test fills table Tile, adjusts the design built by iconWindow,
// hosts it in a HostedPanel and waits for the posted first request before it sends commands or
// mouse events. The database, the queued prompt answers and the main window come from PanelCase
// and are shared by the panel and the checks. Data the first request needs, such as rows, stored
// designs, dialog answers and parameter values, has to be in place before the event loop runs.
Q_DECLARE_METATYPE(HostedPanel::Host)

namespace {

using Host = HostedPanel::Host;

// The view over table Tile: tiles 70 x 70, HS 20, VS 5, 300 wide; keyed by ID, titled by NAME,
// placed by POS; optional page size and message list.
std::unique_ptr<CDlgFile1> iconWindow(int pageSize = 0, const QString &messages = QString(),
                                      const QString &rules = QString())
{
    // The view is pushed first because several tests change its design through Children.front()
    // before they build the panel. Another control placed ahead of it would silently receive those
    // changes.
    auto root = design::Window(QStringLiteral("W"));
    auto view = design::Control(25, QStringLiteral("Icons"), QRect(10, 10, 300, 300));
    // WhereFilter() marks where a filter condition enters the statement, which the fuzzy filter
    // tests depend on. Tests that need a fixed condition replace the whole statement. Ordering by
    // SEQ keeps tile indexes equal to the insertion order, so Tiles().at(1) is the O'Brien row.
    view->Str2 = QStringLiteral("select ID,NAME,NUM,TXT,POS from Tile WhereFilter() order by SEQ");
    view->Str3 = rules;
    view->Str4 = messages;
    view->Str6 = QStringLiteral("back.jpg");
    // A template rather than plain text: ?ID is replaced by the row's own value, so the second
    // tile shows "编号 O'Brien".
    view->Str7 = QStringLiteral("编号 ?ID");
    view->Str8 = QStringLiteral("NAME");
    view->Str9 = QStringLiteral("32*32");
    view->Str10 = QStringLiteral("POS");
    view->Str11 = QStringLiteral("Tile");
    view->Str12 = QStringLiteral("ID");
    // These three name controls of the same window. The view writes the row count, the page count
    // and the one-based page number into them, so the names must match the controls added below.
    view->Str15 = QStringLiteral("Total");
    view->Str16 = QStringLiteral("Pages");
    view->Str17 = QStringLiteral("Page");
    view->Int6 = view->Int7 = 70;
    view->Int8 = 20;
    view->Int9 = 5;
    view->Int11 = pageSize;
    view->Ext1 = 1;
    root->Children.push_back(std::move(view));
    root->Children.push_back(design::Control(3, QStringLiteral("Total"), QRect(320, 10, 80, 22)));
    root->Children.push_back(design::Control(3, QStringLiteral("Pages"), QRect(320, 40, 80, 22)));
    root->Children.push_back(design::DropDown(QStringLiteral("Page"), QString(), 1, QString(),
                                              QRect(320, 70, 80, 22)));
    root->Children.push_back(design::Control(3, QStringLiteral("Picked"), QRect(320, 100, 80, 22)));
    root->Children.push_back(design::Control(3, QStringLiteral("Key"), QRect(320, 130, 80, 22)));
    return root;
}

QList<QPoint> tilePlaces(const CIconView *view)
{
    // The points are relative to the tile's parent and come in tile order, so a comparison checks
    // the order of the rows together with their layout.
    QList<QPoint> places;
    for (const CImgButton *tile : view->Tiles())
        places << tile->pos();
    return places;
}

// The view once its first, posted request has been answered.
CIconView *loadedView(const HostedPanel &panel, int tiles)
{
    // Waiting runs the event loop, which is what lets the posted request be answered. Pass the
    // exact number of tiles expected on the first page, 20 for 45 rows in pages of 20. A count of
    // 0 could already hold before the request has run, so it proves nothing. After 30 seconds the
    // result is null, which callers check with QVERIFY.
    auto *view = panel.control<CIconView>(QStringLiteral("Icons"));
    if (!view || !QTest::qWaitFor([&] { return view->Tiles().size() == tiles; }, 30000))
        return nullptr;
    return view;
}

QStringList tileTitles(const CIconView *view)
{
    QStringList titles;
    for (const CImgButton *tile : view->Tiles())
        titles << tile->text();
    return titles;
}

// The parameter window (model 9): edit N.
std::unique_ptr<CDlgFile1> parameterWindow()
{
    auto root = design::Window(QStringLiteral("参数"), 300, 120, 3);
    root->Children.push_back(design::Control(3, QStringLiteral("N"), QRect(10, 10, 120, 22)));
    return root;
}

// The parameter window's answer: N takes the value and the window is confirmed.
int confirmParameter(QObject *dialog, const QString &value)
{
    // Plays the user inside the prompt's dialog callback. Both messages carry addresses of local
    // variables, so they must be sent and handled before this function returns, not posted. The
    // value goes in before MT_OK, since confirming ends the entry, and the window's own result is
    // handed back as the dialog's answer.
    auto *window = static_cast<CMyLog *>(dialog);
    MessageArgs args;
    args.Target = QStringLiteral("N");
    args.Value = value;
    SendMessage(window, WM_SENDTOWND, MT_SET_VALUE, LPARAM(&args));
    MessageArgs ok;
    SendMessage(window, WM_DATACHANGE, MT_OK, LPARAM(&ok));
    return window->result();
}

} // namespace

class TestIconTable : public QObject, public PanelCase {
    Q_OBJECT
    std::unique_ptr<TempHome> home;

private slots:
    // Sets up a fresh program folder and database for each data row. ProgramDir and g_nMayDesign
    // are process-wide, so the design right is granted here and withdrawn in cleanup. The images
    // are found through LUMO_SOURCE_DIR; if that is not set, the copies fail and the case stops
    // here.
    void init()
    {
        QVERIFY(startCase());
        home = std::make_unique<TempHome>();
        g_process.ProgramDir = home->path();
        g_nMayDesign = 1;
        const QString source = qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/res/files/");
        QVERIFY(QDir(home->path()).mkpath(QStringLiteral("Res")));
        QVERIFY(QFile::copy(source + QStringLiteral("MainIcon.ico"), home->file(QStringLiteral("Res/ok.ico"))));
        // A copy under the temporary home is needed because a test overwrites Res/back.jpg when it
        // changes the background.
        QVERIFY(QFile::copy(source + QStringLiteral("background.jpg"), home->file(QStringLiteral("Res/back.jpg"))));
        QVERIFY(db->execute(QStringLiteral(
            "create table Tile(SEQ int, ID varchar(20), NAME varchar(20), NUM int, TXT varchar(10), POS varchar(20))")));
    }
    void cleanup()
    {
        // The case is finished before the home folder goes, so whatever the case still holds does
        // not outlive the folder that ProgramDir points to.
        finishCase();
        home.reset();
        g_nMayDesign = 0;
    }

    // n rows "T1".."Tn"; the second is O'Brien.
    void fill(int n)
    {
        // ID and NAME get the same text, so a tile's title also tells its key. The doubled
        // apostrophe is SQL quoting and stores O'Brien, which sends a quote through keys, titles
        // and conditions. POS stays empty, so the view lays the tiles out itself. Qt Test runs
        // only slots without parameters, so fill is not taken for a test.
        for (int i = 1; i <= n; ++i)
            QVERIFY(db->execute(QStringLiteral("insert into Tile values(%1,'%2','%3',9,'9','')")
                                    .arg(i)
                                    .arg(i == 2 ? QStringLiteral("O''Brien") : QStringLiteral("T%1").arg(i))
                                    .arg(i == 2 ? QStringLiteral("O''Brien") : QStringLiteral("T%1").arg(i))));
    }

    void commandCodes_data()
    {
        QTest::addColumn<Host>("host");
        QTest::newRow("tab") << HostedPanel::Sheet;
        QTest::newRow("pop-up") << HostedPanel::Popup;
    }
    void commandCodes()
    {
        QFETCH(Host, host);
        fill(3);
        HostedPanel panel(*db, host, *iconWindow());
        auto *view = loadedView(panel, 3);
        QVERIFY(view);
        // Collects the codes answered with something other than 0, in rising order, so a command
        // gained or lost by the view shows up as a changed list. MT_HIDE is kept out of the loop
        // and sent once afterwards.
        QList<int> answered;
        for (int code = 0; code <= 94; ++code)
            if (code != MT_HIDE && panel.send(code, QStringLiteral("Icons")) != 0)
                answered << code;
        // Page size 0: no paging; 20: the filter dialog is cancelled.
        QCOMPARE(answered, (QList<int>{9, 10, 12, 13, 19, 72}));
        QCOMPARE(panel.send(MT_HIDE, QStringLiteral("Icons")), 1);
        // The page controls are filled all the same.
        QCOMPARE(panel.value(QStringLiteral("Total")), QStringLiteral("3"));
    }

    void layoutAndPositions()
    {
        fill(7);
        // A stored position without the "|" separator: the single number is taken as y and x
        // becomes 0, so the tile is expected at (0, 40) instead of in the flow.
        QVERIFY(db->execute(QStringLiteral("update Tile set POS='40' where SEQ=7")));
        // The pop-up keeps the designed sizes.
        HostedPanel panel(*db, HostedPanel::Popup, *iconWindow());
        auto *view = loadedView(panel, 7);
        QVERIFY(view);
        // The first row steps by 70 + 5: 20, 95, 170. A fourth tile would start at 245 and end at
        // 315, past the width of 300, so it wraps to y = 5 + 70 + 20 = 95. In the second row the
        // first step is 90 and the next 75, giving 20, 110, 185. The seventh tile ignores the flow
        // because it has a stored position.
        QCOMPARE(tilePlaces(view), (QList<QPoint>{{20, 5}, {95, 5}, {170, 5}, {20, 95}, {110, 95},
                                                  {185, 95}, {0, 40}}));
        for (const CImgButton *tile : view->Tiles())
            QCOMPARE(tile->size(), QSize(70, 70));
        QCOMPARE(view->Tiles().at(1)->text(), QStringLiteral("O'Brien"));
        QCOMPARE(view->Tiles().at(1)->TooltipText(), QStringLiteral("编号 O'Brien"));
        QVERIFY(!view->Picture().IsEmpty());
    }

    void iconRules_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("icon");
        // The arguments are UTF-8 because the comparison words are Chinese. The four texts go into
        // one arg call, which fills the places in a single pass, so a "%" inside a value would not
        // be taken for another place. The column is passed first but becomes the element's text,
        // %4.
        const auto rule = [](const char *column, const char *logic, const char *value, const char *icon) {
            return QStringLiteral("<ITEM Logic=\"%1\" Value=\"%2\" Icon=\"%3\">%4</ITEM>")
                .arg(QString::fromUtf8(logic), QString::fromUtf8(value), QString::fromUtf8(icon),
                     QString::fromUtf8(column));
        };
        const auto rules = [](const QStringList &items) {
            return QStringLiteral("<Contents>%1</Contents>").arg(items.join(QString()));
        };
        // The rows hold 9 in NUM (integer) and '9' in TXT (text).
        QTest::newRow("text greater") << rules({rule("TXT", "大于", "10", "ok.ico")}) << "ok.ico";
        // The same comparison as the row above with the other outcome: as text "9" is greater than
        // "10" because '9' sorts after '1', while as integers 9 is not greater than 10, so no rule
        // applies and the icon name is empty.
        QTest::newRow("integer greater") << rules({rule("NUM", "大于", "10", "ok.ico")}) << "";
        QTest::newRow("integer less") << rules({rule("NUM", "小于", "10", "ok.ico")}) << "ok.ico";
        // A rule on a column the query does not return is skipped even when it is a default rule;
        // otherwise x.ico would win here.
        QTest::newRow("missing column, then default")
            << rules({rule("NONE", "默认", "", "x.ico"), rule("NUM", "默认", "", "ok.ico")}) << "ok.ico";
        // The first rule matches, 9 equals 9, but names no icon, so the search goes on. The second
        // holds because "9" differs from "8".
        QTest::newRow("empty icon does not stop")
            << rules({rule("NUM", "等于", "9", ""), rule("TXT", "不等于", "8", "ok.ico")}) << "ok.ico";
    }
    void iconRules()
    {
        QFETCH(QString, rules);
        QFETCH(QString, icon);
        fill(2);
        HostedPanel panel(*db, HostedPanel::Popup, *iconWindow(0, QString(), rules));
        auto *view = loadedView(panel, 2);
        QVERIFY(view);
        // The cells given here carry only names and texts. That NUM compares as a number therefore
        // has to come from the column types of the query the view has already loaded, which is why
        // the panel is loaded first.
        const QList<DataReplyCell> cells{{"ID", "T1"}, {"NUM", "9"}, {"TXT", "9"}};
        QCOMPARE(view->IconFileFor(cells), icon);
        // The name alone does not prove that a picture was loaded, so the tile is checked as well:
        // it has an icon exactly when a rule supplied a name. ok.ico exists because init copied
        // it.
        QCOMPARE(view->Tiles().first()->ShownIcon().isNull(), icon.isEmpty());
    }

    void missingIconTriedOnce()
    {
        fill(3);
        const QString rules = QStringLiteral("<Contents><ITEM Logic=\"默认\" Icon=\"none.ico\">ID</ITEM></Contents>");
        HostedPanel panel(*db, HostedPanel::Sheet, *iconWindow(0, QString(), rules));
        auto *view = loadedView(panel, 3);
        QVERIFY(view);
        QCOMPARE(view->Tiles().size(), 3);
        // No such file is in the home folder, yet its name is in the cache: a failed load is
        // remembered too. Three tiles asking for it leave one entry, not three.
        QCOMPARE(view->IconCacheNames(), QStringList{"none.ico"});
        // The next request tries again, once.
        panel.send(MT_REBUILD_ICONS, QStringLiteral("Icons"));
        QCOMPARE(view->IconCacheNames(), QStringList{"none.ico"});
    }

    void paging()
    {
        fill(45);
        // 45 rows in pages of 20 make pages of 20, 20 and 5 tiles, so the drop-down gets the items
        // 1 to 3.
        HostedPanel panel(*db, HostedPanel::Sheet, *iconWindow(20));
        auto *view = loadedView(panel, 20);
        QVERIFY(view);
        auto *pages = panel.control<CListBoxCh>(QStringLiteral("Page"));
        QCOMPARE(view->Tiles().size(), 20);
        QCOMPARE(panel.value(QStringLiteral("Total")), QStringLiteral("45"));
        QCOMPARE(panel.value(QStringLiteral("Pages")), QStringLiteral("3"));
        QStringList items;
        for (int i = 0; i < pages->count(); ++i)
            items << pages->itemText(i);
        QCOMPARE(items, (QStringList{"1", "2", "3"}));
        QCOMPARE(panel.value(QStringLiteral("Page")), QStringLiteral("1"));

        // Sends one paging command and returns its answer: 1 when the page changed, 0 when the
        // view stayed where it was, as for a step back from the first page.
        const auto turn = [&](int code, const QString &value = QString()) {
            return panel.send(code, QStringLiteral("Icons"), value);
        };
        QCOMPARE(turn(MT_PAGE_UP), 0);
        QCOMPARE(turn(MT_FIRST_PAGE), 0);
        QCOMPARE(turn(MT_PAGE_DOWN), 1);
        // CurrentPage counts from 0 while the Page control counts from 1. Index 1 is the second
        // page, rows 21 to 40, hence T21 as its first title.
        QCOMPARE(view->CurrentPage(), 1);
        QCOMPARE(tileTitles(view).first(), QStringLiteral("T21"));
        QCOMPARE(turn(MT_LAST_PAGE), 1);
        QCOMPARE(view->Tiles().size(), 5);
        QCOMPARE(panel.value(QStringLiteral("Page")), QStringLiteral("3"));
        QCOMPARE(turn(MT_PAGE_DOWN), 0);
        QCOMPARE(turn(MT_LAST_PAGE), 0);
        panel.setValue(QStringLiteral("Key"), QStringLiteral("4"));
        // The argument names the control that holds the page number, not the number itself. Its
        // text counts from 1, so "4" lies past the three pages and leaves index 2 in place, while
        // "1" below leads to index 0.
        QCOMPARE(turn(MT_GOTO_PAGE, QStringLiteral("Key")), 0);
        QCOMPARE(view->CurrentPage(), 2);
        panel.setValue(QStringLiteral("Key"), QStringLiteral("1"));
        QCOMPARE(turn(MT_GOTO_PAGE, QStringLiteral("Key")), 1);
        QCOMPARE(view->CurrentPage(), 0);
        QCOMPARE(turn(MT_PAGE_DOWN), 1);
        QCOMPARE(turn(MT_FIRST_PAGE), 1);
        QCOMPARE(view->CurrentPage(), 0);
    }

    void fuzzyFilter_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("empty") << "" << 0 << QStringList{"T1", "O'Brien", "T3"};
        QTest::newRow("apostrophe") << "'B" << 1 << QStringList{"O'Brien"};
    }
    void fuzzyFilter()
    {
        QFETCH(QString, key);
        QFETCH(int, answer);
        QFETCH(QStringList, titles);
        fill(3);
        HostedPanel panel(*db, HostedPanel::Popup, *iconWindow());
        auto *view = loadedView(panel, 3);
        QVERIFY(view);
        panel.setValue(QStringLiteral("Key"), key);
        // ?Key is read from the panel's control of that name, inside a quoted pattern. With the
        // text 'B the condition asks for names containing that apostrophe and letter, which only
        // O'Brien does. An empty key would match every row, so it is refused with a message,
        // answers 0 and leaves the tiles as they were.
        QCOMPARE(panel.send(MT_FUZZY_FILTER, QStringLiteral("Icons"), QStringLiteral("NAME like '%?Key%'")),
                 answer);
        QCOMPARE(tileTitles(view), titles);
        QCOMPARE(prompt->texts(), answer ? QStringList() : QStringList{"模糊查询不能为空"});
        // The condition holds for one request only.
        panel.send(MT_REFRESH, QStringLiteral("Icons"));
        QCOMPARE(view->Tiles().size(), 3);
    }

    // Timer 156 reloads the tiles every designed number of seconds.
    void refreshTimer()
    {
        fill(2);
        auto root = iconWindow();
        // The period is designed in seconds and must be set before the panel is built; 1 becomes
        // the interval of 1000 ms checked below.
        root->Children.front()->Int5 = 1;
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        auto *view = loadedView(panel, 2);
        QVERIFY(view);
        QVERIFY(view->RefreshTimer().isActive());
        QCOMPARE(view->RefreshTimer().interval(), 1000);
        // The row is added behind the view's back and no command follows, so a third tile can
        // appear only through the timer.
        QVERIFY(db->execute(QStringLiteral("insert into Tile values(3,'T3','T3',9,'9','')")));
        QTRY_COMPARE_WITH_TIMEOUT(view->Tiles().size(), 3, 30000);
    }

    // The three sources of the query's "?" parameters, and what happens when one is missing.
    // Every row has a sign that its request is done: tiles, a warning or the panel's close.
    void parameterSources_data()
    {
        // source 1 takes values from the panel's controls. With source 0 the window named in
        // "window" is asked, and the defaults serve when none is named. "参数-9" ends in the number
        // under which the test stores the parameter window's design.
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("answer"); // the parameter window's N; empty: cancelled
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("closes");
        const QStringList none;
        const QStringList missing{"参数查找不全,初始化退出"};
        QTest::newRow("panel control") << 1 << "" << "" << "SEQ<=?Key" << "2" << ""
                                       << QStringList{"T1", "O'Brien"} << none << 0;
        QTest::newRow("panel control, quoted as a literal")
            << 1 << "" << "" << "NAME=?Key" << "O'Brien" << "" << QStringList{"O'Brien"} << none << 0;
        // The values travel beside the statement: a built-in's name in one is that text, and
        // a reference where no value can stand is refused with the reason.
        QTest::newRow("panel control, a built-in's name")
            << 1 << "" << "" << "SEQ<=2 and ?Key<>'CurUser()'" << "CurUser()" << ""
            << QStringList{"T1", "O'Brien"} << none << 0;
        QTest::newRow("panel control where no value can stand")
            << 1 << "" << "" << "\"?Key\"=1" << "x" << "" << none
            << QStringList{"参数?Key位于带引号的名称中,值不能放在那里,语句未执行"} << 0;
        // With source 1 a named window is left alone: ?Key is 3, three tiles appear and the test
        // expects no window to open.
        QTest::newRow("panel control before the window")
            << 1 << "参数-9" << "N=1" << "SEQ<=?Key" << "3" << ""
            << QStringList{"T1", "O'Brien", "T3"} << none << 0;
        // The answer 2 wins over the default N=1, which would have left a single tile.
        QTest::newRow("parameter window") << 0 << "参数-9" << "N=1" << "SEQ<=?N" << "" << "2"
                                          << QStringList{"T1", "O'Brien"} << none << 0;
        QTest::newRow("parameter window cancelled") << 0 << "参数-9" << "" << "SEQ<=?N" << "" << ""
                                                    << none << none << 1;
        // The window has an edit only for N, so M stays without a value and the query is given up
        // with the message. The same rule applies to defaults that lack a name, whereas a surplus
        // default, M=5 in the next row, does no harm.
        QTest::newRow("parameter window leaves one out")
            << 0 << "参数-9" << "" << "SEQ<=?N and SEQ>=?M" << "" << "2" << none << missing << 0;
        QTest::newRow("defaults") << 0 << "" << "N=1&M=5" << "SEQ<=?N" << "" << ""
                                  << QStringList{"T1"} << none << 0;
        QTest::newRow("defaults leave one out") << 0 << "" << "N=3" << "SEQ<=?N and SEQ>=?M" << ""
                                                << "" << none << missing << 0;
        QTest::newRow("no source") << 0 << "" << "" << "SEQ<=?N" << "" << "" << none << missing << 0;
    }
    void parameterSources()
    {
        QFETCH(int, source);
        QFETCH(QString, window);
        QFETCH(QString, defaults);
        QFETCH(QString, condition);
        QFETCH(QString, key);
        QFETCH(QString, answer);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, boxes);
        QFETCH(int, closes);
        fill(3);
        QVERIFY(db->storeDesign(9, *parameterWindow(), 3));
        auto root = iconWindow();
        CDlgFile1 &design = *root->Children.front();
        design.Str2 = QStringLiteral("select ID,NAME,NUM,TXT,POS from Tile where %1 order by SEQ")
                          .arg(condition);
        design.Int10 = source;
        design.Str13 = window;
        design.Str14 = defaults;
        int opened = 0;
        // Queued for every row, also for those where no window may open; there it stays unused and
        // opened remains 0. An empty answer plays a cancel.
        prompt->dialogs.enqueue([&](QObject *dialog) {
            ++opened;
            return answer.isEmpty() ? int(QDialog::Rejected) : confirmParameter(dialog, answer);
        });
        HostedPanel panel(*db, HostedPanel::Sheet, *root);
        // The view's first request is posted: the key is in place before it runs.
        panel.setValue(QStringLiteral("Key"), key);
        auto *view = panel.control<CIconView>(QStringLiteral("Icons"));
        QVERIFY(view);
        // Rows that expect no tiles pass this line at once, before the request has run. For them
        // the waits on the boxes and on the closed sheets below do the real waiting, so those have
        // to stay retrying checks as well.
        QTRY_COMPARE(tileTitles(view), titles);
        QTRY_COMPARE(prompt->texts(), boxes);
        QTRY_COMPARE(mainWindow->removeSheets, closes);
        QCOMPARE(opened, source == 0 && !window.isEmpty() ? 1 : 0);
    }

    // With a refresh period and a parameter window, the window is open while the period runs
    // out and while a command asks for a reload: no second window opens over it, and the
    // period starts again once it is answered.
    void oneParameterWindowAtATime()
    {
        fill(3);
        QVERIFY(db->storeDesign(9, *parameterWindow(), 3));
        auto root = iconWindow();
        CDlgFile1 &design = *root->Children.front();
        design.Str2 = QStringLiteral("select ID,NAME,NUM,TXT,POS from Tile where SEQ<=?N order by SEQ");
        design.Str13 = QStringLiteral("参数-9");
        // Ten minutes, so the period cannot run out by itself during the test; the callback fires
        // the timer by hand.
        design.Int5 = 600;
        int opened = 0;
        bool timerRanWhileOpen = true;
        // The callback needs the view, but the view exists only after the panel is built. It is
        // captured by reference and filled in before the event loop runs the posted request that
        // opens the window.
        CIconView *view = nullptr;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            ++opened;
            auto *timer = const_cast<QTimer *>(&view->RefreshTimer());
            timerRanWhileOpen = timer->isActive();
            // The period runs out, and a command asks for a reload, while the window is open.
            QMetaObject::invokeMethod(timer, "timeout");
            // Sent straight to the view, since the panel is declared only after this callback. The
            // call returns while the window is still open, so a reload that ignored the open
            // window would show up as a second dialog.
            SendMessage(view, WM_DATACHANGE, MT_REBUILD_ICONS, 0);
            return confirmParameter(dialog, QStringLiteral("1"));
        });
        // Catches a second window if one opens. It would raise opened to 2, and its cancel would
        // ask for the sheet to be closed, which the last check excludes.
        prompt->dialogs.enqueue([&](QObject *) {
            ++opened;
            return int(QDialog::Rejected);
        });
        HostedPanel panel(*db, HostedPanel::Sheet, *root);
        view = panel.control<CIconView>(QStringLiteral("Icons"));
        QVERIFY(view);
        QTRY_COMPARE(tileTitles(view), QStringList{"T1"});
        QCOMPARE(opened, 1);
        QVERIFY(!timerRanWhileOpen);
        QVERIFY(view->RefreshTimer().isActive());
        QCOMPARE(view->RefreshTimer().interval(), 600000);
        QVERIFY(prompt->boxes.isEmpty());
        QCOMPARE(mainWindow->removeSheets, 0);
    }

    void pressRunsTheMessageList()
    {
        fill(3);
        // The first entry carries no condition and copies the pressed tile's NAME into Picked. The
        // second applies only if its condition holds, and the value put into that condition
        // contains an apostrophe itself. Pressing O'Brien must therefore set both controls.
        const QString messages = design::BehaviourList(
            {{{{"ACCEPT", "Picked"}, {"SENDCON", "0"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "?NAME"}}, ""},
             {{{"ACCEPT", "Key"}, {"SENDCON", "1"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "yes"}},
              "'?NAME' == \"O'Brien\""}});
        HostedPanel panel(*db, HostedPanel::Sheet, *iconWindow(0, messages));
        auto *view = loadedView(panel, 3);
        QVERIFY(view);
        QTest::mousePress(view->Tiles().at(1), Qt::LeftButton);
        // Checked before the button is released: the press itself runs the list, not a completed
        // click.
        QCOMPARE(panel.value(QStringLiteral("Picked")), QStringLiteral("O'Brien"));
        QCOMPARE(panel.value(QStringLiteral("Key")), QStringLiteral("yes"));
        QTest::mouseRelease(view->Tiles().at(1), Qt::LeftButton);
        // Not in design mode.
        view->OnMenuCommand(CIconView::ID_ENTER_DESIGN);
        // Another tile than before is pressed on purpose. If the list ran in design mode, Picked
        // would change to T1.
        QTest::mousePress(view->Tiles().at(0), Qt::LeftButton);
        QCOMPARE(panel.value(QStringLiteral("Picked")), QStringLiteral("O'Brien"));
    }

    void schemeSavesDraggedTiles()
    {
        fill(3);
        HostedPanel panel(*db, HostedPanel::Popup, *iconWindow());
        auto *view = loadedView(panel, 3);
        QVERIFY(view);
        // The caller owns the menu that BuildMenu returns. It is built anew after each change of
        // mode, because its entries depend on the mode: outside design mode the first one offers
        // to enter it, inside there are four.
        std::unique_ptr<QMenu> menu(view->BuildMenu());
        QVERIFY(menu);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("设计排列方案"));
        view->OnMenuCommand(CIconView::ID_ENTER_DESIGN);
        QVERIFY(view->InDesignMode());
        menu.reset(view->BuildMenu());
        QCOMPARE(menu->actions().size(), 4);

        CImgButton *brien = view->Tiles().at(1);
        QCOMPARE(brien->pos(), QPoint(95, 5));
        // The tile keeps the point where it was grabbed under the mouse. From (10, 10) to (40,
        // 110) the mouse moves by (30, 100), so the tile goes from (95, 5) to (125, 105).
        QTest::mousePress(brien, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(brien, QPoint(40, 110));
        QTest::mouseRelease(brien, Qt::LeftButton, Qt::NoModifier, QPoint(40, 110));
        QCOMPARE(brien->pos(), QPoint(125, 105));
        view->OnMenuCommand(CIconView::ID_SAVE_SCHEME);
        QVERIFY(!view->InDesignMode());
        CADORecordset rs(&db->db());
        QVERIFY(rs.OpenQuery(QStringLiteral("select POS from Tile where ID='O''Brien'")));
        // Stored as "x|y" in the row found by the tile's key. The apostrophe in that key must
        // survive the update statement.
        QCOMPARE(rs.GetFieldTextAt(0, 2, 0), QStringLiteral("125|105"));
        // The next load puts the tile there.
        panel.send(MT_REFRESH, QStringLiteral("Icons"));
        QCOMPARE(view->Tiles().at(1)->pos(), QPoint(125, 105));

        // Without the design right the menu is not offered and the background stays.
        g_nMayDesign = 0;
        QVERIFY(!std::unique_ptr<QMenu>(view->BuildMenu()));
        // The file name waits in the queue for the file dialog. Without the design right the
        // dialog is not reached, so the name is still there afterwards and serves the permitted
        // attempt below.
        prompt->fileNames.enqueue(home->file(QStringLiteral("Res/ok.ico")));
        view->OnMenuCommand(CIconView::ID_CHANGE_BACKGROUND);
        QCOMPARE(prompt->texts(), QStringList{"您没有设计权限，不能更换背景"});
        QCOMPARE(prompt->fileNames.size(), 1);
        // With it, the chosen file replaces the background file.
        g_nMayDesign = 1;
        view->OnMenuCommand(CIconView::ID_CHANGE_BACKGROUND);
        QFile back(home->file(QStringLiteral("Res/back.jpg")));
        QFile chosen(home->file(QStringLiteral("Res/ok.ico")));
        QVERIFY(back.open(QIODevice::ReadOnly) && chosen.open(QIODevice::ReadOnly));
        // The chosen file is copied byte for byte under the old name, so back.jpg now holds icon
        // data and the view must still have a picture.
        QCOMPARE(back.readAll(), chosen.readAll());
        QVERIFY(!view->Picture().IsEmpty());
    }

    // 清空方案 clears the positions of the tiles the view shows (its filter holds), not those of
    // every row of the table, and lays them out again at once.
    void clearSchemeClearsTheTilesShown()
    {
        fill(3);
        // All three rows start with the same stored position, so the comparison below shows
        // exactly which ones were cleared.
        QVERIFY(db->execute(QStringLiteral("update Tile set POS='125|105'")));
        HostedPanel panel(*db, HostedPanel::Popup, *iconWindow());
        auto *view = loadedView(panel, 3);
        QVERIFY(view);
        panel.setValue(QStringLiteral("Key"), QStringLiteral("T3"));
        QCOMPARE(panel.send(MT_FUZZY_FILTER, QStringLiteral("Icons"), QStringLiteral("NAME like '%?Key%'")), 1);
        QCOMPARE(tileTitles(view).size(), 1);
        view->OnMenuCommand(CIconView::ID_ENTER_DESIGN);
        view->OnMenuCommand(CIconView::ID_CLEAR_SCHEME);
        CADORecordset rs(&db->db());
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID, POS from Tile order by SEQ")));
        QStringList stored;
        for (; !rs.IsEOF(); rs.MoveNext())
            stored << rs.GetFieldTextAt(0, 2, 0) + u'=' + rs.GetFieldTextAt(1, 2, 0);
        // Only T3 was shown when the scheme was cleared. The other two rows keep their positions
        // although they belong to the same table.
        QCOMPARE(stored, (QStringList{"T1=125|105", "O'Brien=125|105", "T3="}));
        // Loaded again: T3 is laid out where a tile without a position goes.
        QTRY_COMPARE(view->Tiles().size(), 3);
        QVERIFY(view->Tiles().at(2)->pos() != QPoint(125, 105));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // 清空方案 and 保存方案 of a view whose query lacks its key column, or that names none, say so
    // in one box and store nothing: the rows could not name their records.
    void schemeWithoutItsKeyColumnSaysWhy_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("told");
        // Leaves out ID only. The position column is still there, so the missing key is the sole
        // reason to refuse.
        const QString withoutKey = QStringLiteral("select NAME,NUM,TXT,POS from Tile WhereFilter() order by SEQ");
        const QString withKey = QStringLiteral("select ID,NAME,NUM,TXT,POS from Tile WhereFilter() order by SEQ");
        QTest::newRow("clear, key column not queried")
            << withoutKey << "ID" << int(CIconView::ID_CLEAR_SCHEME) << "图标视图Icons的查询结果中没有关键字段ID";
        QTest::newRow("save, key column not queried")
            << withoutKey << "ID" << int(CIconView::ID_SAVE_SCHEME) << "图标视图Icons的查询结果中没有关键字段ID";
        QTest::newRow("clear, no key column") << withKey << "" << int(CIconView::ID_CLEAR_SCHEME)
                                              << "图标视图Icons没有设置关键字段";
    }
    void schemeWithoutItsKeyColumnSaysWhy()
    {
        QFETCH(QString, sql);
        QFETCH(QString, keys);
        QFETCH(int, command);
        QFETCH(QString, told);
        fill(2);
        QVERIFY(db->execute(QStringLiteral("update Tile set POS='125|105'")));
        auto window = iconWindow();
        window->Children.front()->Str2 = sql;
        // An empty key name covers the design that sets no key column at all; the other rows keep
        // ID but do not query it.
        window->Children.front()->Str12 = keys;
        HostedPanel panel(*db, HostedPanel::Popup, *window);
        auto *view = loadedView(panel, 2);
        QVERIFY(view);
        view->OnMenuCommand(CIconView::ID_ENTER_DESIGN);
        view->OnMenuCommand(command);
        QCOMPARE(prompt->boxes.size(), 1);
        QVERIFY2(prompt->texts().first().startsWith(told), qPrintable(prompt->texts().first()));
        CADORecordset rs(&db->db());
        // Both rows must still hold the old position. A clear that went ahead would have emptied
        // them and made the count 0.
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from Tile where POS='125|105'")));
        QCOMPARE(rs.GetFieldTextAt(0, 2, 0), QStringLiteral("2"));
    }
};

QTEST_MAIN(TestIconTable)
#include "tst_icontable.moc"
