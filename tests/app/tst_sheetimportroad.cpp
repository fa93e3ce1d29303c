// The spreadsheet import through the window's button and the import dialog, stand-alone on an
// "Access" system database and on PostgreSQL: the sheet's rows that hold values become records,
// wherever they stand; an empty binary cell stores NULL; a refusal of thousands of rows names the
// first ones and counts the others; the key the engine numbers takes the sheet's IDs.
#include "tests/app/SheetImportRoad.h"

class TestSheetImportRoad : public QObject {
    Q_OBJECT
    clientroad::Setting setting;

private slots:
    void importsTheSheetsRows_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }
    void importsTheSheetsRows()
    {
        QFETCH(bool, postgres);
        setting.start(false, postgres, sheetimportroad::StockSeed(postgres));
        if (QTest::currentTestFailed() || !setting.frame)
            return;
        sheetimportroad::CheckImports(setting.frame, *setting.prompt, *setting.home, setting.connection,
                                      postgres ? QString() : QStringLiteral("excel-import-damaged.png"));
    }

    void cleanup() { setting.stop(); }
};

QTEST_MAIN(TestSheetImportRoad)
#include "tst_sheetimportroad.moc"
