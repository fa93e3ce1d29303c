// The spreadsheet import through the window's button and the import dialog, over a real
// lumo-server on PostgreSQL (the fixture's cluster) and on an "Access" system database: the
// sheet's rows that hold values become records, wherever they stand; an empty binary cell stores
// NULL; a refusal of thousands of rows names the first ones and counts the others; the key the
// engine numbers takes the sheet's IDs.
#include "tests/app/SheetImportRoad.h"

class TestSheetImportRoadNetwork : public QObject {
    Q_OBJECT
    clientroad::Setting setting;

private slots:
    void importsTheSheetsRows_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("postgres") << true;
        QTest::newRow("sqlite") << false;
    }
    void importsTheSheetsRows()
    {
        QFETCH(bool, postgres);
        setting.start(true, postgres, sheetimportroad::StockSeed(postgres));
        if (QTest::currentTestFailed() || !setting.frame)
            return;
        sheetimportroad::CheckImports(setting.frame, *setting.prompt, *setting.home, setting.connection);
    }

    void cleanup() { setting.stop(); }
};

QTEST_MAIN(TestSheetImportRoadNetwork)
#include "tst_sheetimportroad_network.moc"
