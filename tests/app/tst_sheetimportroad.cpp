// The spreadsheet import through the window's button and the import dialog, stand-alone on an
// "Access" system database: the sheet's rows that hold values become records, wherever they
// stand; an empty binary cell stores NULL; a refusal of thousands of rows names the first ones
// and counts the others.
#include "shell/CClientApp.h"
#include "tests/app/SheetImportRoad.h"

class TestSheetImportRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;
    const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), connection));
        const QString seeded = clientroad::SeedDatabase(connection, sheetimportroad::StockSeed(false));
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void importsTheSheetsRows()
    {
        sheetimportroad::CheckImports(frame, *prompt, home, clientroad::JetConnection(home.file(QStringLiteral("sys.dvi"))));
    }

    void cleanupTestCase()
    {
        if (app.MainFrame()) {
            prompt->answers.enqueue(platform::IDYES);
            app.MainFrame()->close();
            app.ExitInstance();
        }
    }
};

QTEST_MAIN(TestSheetImportRoad)
#include "tst_sheetimportroad.moc"
