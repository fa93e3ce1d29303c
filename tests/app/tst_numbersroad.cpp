// Numbers of integer columns on the client's road, as the database holds them: a grid over phone
// numbers past 32 bits and fractions in a column declared integer (int8 and numeric on
// PostgreSQL) shows them on every page, and its collection window saves an edit of the note
// without changing them; a NULL number shows empty, a typed 0 and a typed fraction are stored as
// typed; stand-alone on each engine and through lumo-server on SQLite.
#include "app/ClientParts.h"
#include "tests/app/ClientRoad.h"
#include "controls/CEditCh.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/TcpTransport.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/MessageType.h"
#include "foundation/NumberText.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"
#include "foundation/ProcessFacts.h"

#include <QLineEdit>
#include <QTest>

namespace {

const QString kDatabaseFile = QStringLiteral("sys.dvi");
const QString kJet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + kDatabaseFile;

// "号码": a self-paged grid of two records a page over Phones, edited in "编辑".
std::unique_ptr<CDlgFile1> phonesWindow()
{
    auto root = design::Window(QStringLiteral("号码"), 700, 400);
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 10, 680, 360));
    grid->Str2 = QStringLiteral("select * from Phones WhereFilter() OrderFilter(ID) "
                                "LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()");
    grid->Str35 = QStringLiteral("select count(*) as Count from Phones WhereFilter()");
    grid->Str3 = QStringLiteral("Phones");
    grid->Str4 = QStringLiteral("ID");
    grid->Str10 = QStringLiteral("编辑-3");
    grid->Str28 = QStringLiteral("编辑-3");
    grid->Str26 = QStringLiteral("更新失败");
    grid->Int5 = 2;
    grid->Ext4 = 1;
    root->Children.push_back(std::move(grid));
    return root;
}

std::unique_ptr<CDlgFile1> editWindow()
{
    auto root = design::Window(QStringLiteral("编辑"), 320, 160, 3);
    int y = 10;
    for (const char *field : {"PHONE", "QTY", "NOTE"}) {
        auto edit = design::Control(3, QString::fromLatin1(field), QRect(80, y, 200, 22));
        edit->Ext2 = 1; // may stay empty
        root->Children.push_back(std::move(edit));
        y += 30;
    }
    return root;
}

void tell(CGridCtrl *grid, int message)
{
    MessageArgs args;
    SendMessage(grid, WM_DATACHANGE, WPARAM(message), LPARAM(&args));
}

} // namespace

class TestNumbersRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<TempHome> serverHome;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<CClientApp> app;
    QString pgDatabase;
    QString database; // the connection string of the database that holds Phones

    // The first cell of a query on the database, as text; "<none>" when there is no row.
    QString value(const QString &sql)
    {
        CDbConnection db;
        CADORecordset rs(&db);
        if (!db.Open(database) || !rs.OpenQuery(sql) || rs.GetRecordCount() < 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 1);
    }

    // The texts the grid keeps for the field on its page.
    static QStringList column(CGridCtrl *grid, const QString &field)
    {
        QStringList values;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            values.append(grid->GetFieldValue(field, row));
        return values;
    }

private slots:
    void cleanup()
    {
        if (app)
            app->ExitInstance();
        app.reset();
        StopReconnecting();
        if (server)
            QCOMPARE(server->stop(), 0);
        server.reset();
        prompt.reset();
        home.reset();
        serverHome.reset();
        if (!pgDatabase.isEmpty())
            DbTestEngine::dropDatabase(pgDatabase);
        pgDatabase.clear();
    }

    void gridShowsAndKeepsNumbers_data()
    {
        QTest::addColumn<QString>("setting");
        // QTY of the three pages: SQLite's column declared integer stays one on every page and
        // shows a fraction it holds as the engine's text; numeric is a real type whatever it holds.
        QTest::addColumn<QStringList>("qty1");
        QTest::addColumn<QStringList>("qty2");
        QTest::addColumn<QStringList>("qty3");
        const QStringList sqlite[] = {{"368.5", "5"}, {"7", "8"}, {"9.25", "10"}};
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << sqlite[0] << sqlite[1] << sqlite[2];
        QTest::newRow("postgres") << QStringLiteral("postgres") << QStringList{"368.500000", "5.000000"}
                                  << QStringList{"7.000000", "8.000000"}
                                  << QStringList{"9.250000", "10.000000"};
        QTest::newRow("network") << QStringLiteral("network") << sqlite[0] << sqlite[1] << sqlite[2];
    }

    void gridShowsAndKeepsNumbers()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, qty1);
        QFETCH(QStringList, qty2);
        QFETCH(QStringList, qty3);
        const bool postgres = setting == QLatin1String("postgres");
        home = std::make_unique<TempHome>();
        if (setting == QLatin1String("sqlite")) {
            database = kJet;
            QVERIFY(clientroad::PrepareProgramFolder(*home, kDatabaseFile, database));
            database = clientroad::JetConnection(home->file(kDatabaseFile));
        } else if (postgres) {
            POSTGRES_SERVER_OR_END(cluster);
            QVERIFY(clientroad::PrepareProgramFolder(*home, kDatabaseFile, kJet));
            pgDatabase = DbTestEngine::uniqueName(QStringLiteral("lumo_numbers"));
            QVERIFY(CreateSqlServerDatabase(pgDatabase, cluster));
            database = DbTestEngine::withCatalog(cluster, pgDatabase);
            WriteConnectUdl(database);
        } else {
            QVERIFY(clientroad::CopyClientPictures(*home));
            serverHome = std::make_unique<TempHome>();
            QString output;
            QVERIFY2(ServerProcess::init(kJet, serverHome->path(), &output), qPrintable(output));
            database = clientroad::JetConnection(serverHome->file(kDatabaseFile));
        }
        const QString types = postgres ? QStringLiteral("ID int primary key, PHONE int8, QTY numeric")
                                       : QStringLiteral("ID integer primary key, PHONE integer, QTY integer");
        // PostgreSQL: a numeric longer than a double holds, after the note.
        const QString seeded = clientroad::SeedDatabase(database, {
            .statements = {
                QStringLiteral("create table Phones (%1, NOTE varchar(20)%2)")
                    .arg(types, postgres ? QStringLiteral(", BIG numeric(30,10)") : QString()),
                QStringLiteral("insert into Phones values (1, 13800138000, 368.5, 'a'), "
                               "(2, 2147483648, 5, 'b'), (3, -2147483649, 7, 'c'), "
                               "(4, 9007199254740992, 8, 'd'), (5, 2147483647, 9.25, 'e'), (6, NULL, 10, 'f')"),
                postgres ? QStringLiteral("update Phones set BIG = 12345678901234567890.0123456789 where ID = 1")
                         : QStringLiteral("select 1"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'通讯',0,0)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'号码',2,0)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,2,'编辑',3,1)"),
            },
            .granted = {1, 2, 3},
            .designs = {{2, phonesWindow()}, {3, editWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        if (serverHome) {
            server = std::make_unique<ServerProcess>();
            QVERIFY2(server->start(kJet, serverHome->path()), qPrintable(server->failure()));
            clientroad::UseLocalServer(server->port());
        }
        app = std::make_unique<CClientApp>();
        CMainFrame *frame = clientroad::StartAsAdministrator(*app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, serverHome ? 1 : 0);

        frame->OnCommand(2);
        QCoreApplication::processEvents();
        auto *sheet = qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
        QVERIFY(sheet);
        CGridCtrl *grid = clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("Grid0"));
        QVERIFY(grid);

        // Every page as the database holds it, each column in one form on every page, NULL empty.
        QTRY_COMPARE_WITH_TIMEOUT(column(grid, QStringLiteral("ID")), (QStringList{"1", "2"}), 30000);
        QCOMPARE(column(grid, QStringLiteral("PHONE")), (QStringList{"13800138000", "2147483648"}));
        QCOMPARE(column(grid, QStringLiteral("QTY")), qty1);
        if (postgres) {
            // Every digit the engine holds: the reply's six decimals, shown with the grid's own.
            QCOMPARE(column(grid, QStringLiteral("BIG")), (QStringList{"12345678901234567890.012346", ""}));
            const int big = grid->FindFieldColumn(QStringLiteral("BIG"));
            QVERIFY(big > 0);
            QCOMPARE(grid->GetItemText(1, big),
                     FormatDecimalText(QStringLiteral("12345678901234567890.0123456789"), g_process.SoftPrecision));
        }
        if (setting == QLatin1String("sqlite") && !clientroad::ScreenshotPath(QStringLiteral("grid-numbers.png")).isEmpty()) {
            for (int col = 1; col <= 4; ++col)
                grid->AutoSizeColumn(col);
            QVERIFY(clientroad::SaveScreenshot(sheet, QStringLiteral("grid-numbers.png"), 300));
        }
        tell(grid, MT_PAGE_DOWN);
        QTRY_COMPARE_WITH_TIMEOUT(column(grid, QStringLiteral("ID")), (QStringList{"3", "4"}), 30000);
        QCOMPARE(column(grid, QStringLiteral("PHONE")), (QStringList{"-2147483649", "9007199254740992"}));
        QCOMPARE(column(grid, QStringLiteral("QTY")), qty2);
        tell(grid, MT_PAGE_DOWN);
        QTRY_COMPARE_WITH_TIMEOUT(column(grid, QStringLiteral("ID")), (QStringList{"5", "6"}), 30000);
        QCOMPARE(column(grid, QStringLiteral("PHONE")), (QStringList{"2147483647", ""}));
        QCOMPARE(column(grid, QStringLiteral("QTY")), qty3);
        tell(grid, MT_PAGE_UP);
        tell(grid, MT_PAGE_UP);
        QTRY_COMPARE_WITH_TIMEOUT(column(grid, QStringLiteral("ID")), (QStringList{"1", "2"}), 30000);

        // The collection window shows the first record and saves a new note with every field.
        QString shownPhone;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            shownPhone = clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("PHONE"))->text();
            QLineEdit *note = clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("NOTE"));
            note->clear();
            QTest::keyClicks(note, QStringLiteral("changed"));
            MessageArgs ok;
            SendMessage(window, WM_DATACHANGE, MT_OK, LPARAM(&ok));
            return window->result();
        });
        grid->SetFocusCell(1, 1);
        tell(grid, MT_EDIT);
        QCOMPARE(shownPhone, QStringLiteral("13800138000"));
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetFieldValue(QStringLiteral("NOTE"), 1), QStringLiteral("changed"), 30000);
        QCOMPARE(grid->GetFieldValue(QStringLiteral("PHONE"), 1), QStringLiteral("13800138000"));
        QCOMPARE(value(QStringLiteral("select count(*) from Phones where ID = 1 and PHONE = 13800138000 "
                                      "and QTY = 368.5 and NOTE = 'changed'")),
                 QStringLiteral("1"));

        // The record whose phone is NULL: the window shows it empty; a typed 0 is stored as 0, and
        // a fraction typed into QTY as typed (SQLite keeps it in the column declared integer).
        tell(grid, MT_PAGE_DOWN);
        tell(grid, MT_PAGE_DOWN);
        QTRY_COMPARE_WITH_TIMEOUT(column(grid, QStringLiteral("ID")), (QStringList{"5", "6"}), 30000);
        shownPhone = QStringLiteral("<not shown>");
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            QLineEdit *phone = clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("PHONE"));
            QLineEdit *qty = clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("QTY"));
            shownPhone = phone->text();
            phone->clear();
            QTest::keyClicks(phone, QStringLiteral("0"));
            qty->clear();
            QTest::keyClicks(qty, QStringLiteral("2.5"));
            MessageArgs ok;
            SendMessage(window, WM_DATACHANGE, MT_OK, LPARAM(&ok));
            return window->result();
        });
        grid->SetFocusCell(2, 1);
        tell(grid, MT_EDIT);
        QCOMPARE(shownPhone, QString());
        QTRY_COMPARE_WITH_TIMEOUT(value(QStringLiteral("select count(*) from Phones where ID = 6 and "
                                                       "PHONE = 0 and QTY = 2.5")),
                                  QStringLiteral("1"), 30000);
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }
};

QTEST_MAIN(TestNumbersRoad)
#include "tst_numbersroad.moc"
