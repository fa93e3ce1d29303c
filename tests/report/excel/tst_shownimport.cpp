// The spreadsheet import stores what each cell shows, stand-alone on both engines, with both
// readers (.xlsx written here, its .xls twin saved by another spreadsheet program) and both import
// engines: fractions of a second, the last half second of a day, the 1904 date system, serial 60,
// a date into a date column, a 20,000-character text, formulas a generator left without a result;
// and refuses, naming the cell or the reason, what it cannot store: those formulas in the .xlsx, a
// character no request carries, an .xls cut short. A refusal stores nothing.
#include "data/CDataGateway.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/ShownCellsWorkbook.h"

#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace showncells;

class TestShownImport : public QObject {
    Q_OBJECT

    struct Database {
        std::unique_ptr<DbTestEngine> engine;
        std::unique_ptr<CDataGateway> gateway;
        QString failure;
    };
    std::map<QString, Database> m_databases;
    QTemporaryDir m_dir;
    QString m_connection;
    QList<ShownImport> m_imports;

    // The row's database with the table shown, its gateway the import's data service.
    bool open(const QString &engine, QString *failure)
    {
        Database &db = m_databases[engine];
        if (!db.engine) {
            db.engine = std::make_unique<DbTestEngine>(engine);
            if (!db.engine->isValid()) {
                db.failure = db.engine->reason();
            } else {
                db.gateway = std::make_unique<CDataGateway>();
                CDbConnection &c = db.gateway->DataService().Connection();
                if (!c.Open(db.engine->connectionString()) || !c.Execute(ShownTableStatement(db.engine->isPostgres())))
                    db.failure = c.GetLastError();
            }
        }
        *failure = db.failure;
        if (!db.failure.isEmpty())
            return false;
        g_process.DbKind = db.engine->isPostgres() ? 1 : 0;
        SetRequestGateway(db.gateway.get());
        m_connection = db.engine->connectionString();
        return EmptyShown(m_connection);
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void init()
    {
        g_nNetSign = 0;
        g_process.ProgramDir = m_dir.path();
        QFETCH_GLOBAL(QString, engine);
        QString failure;
        if (!open(engine, &failure))
            END_FOR_DATABASE(m_databases[engine].engine->isMissing(), failure);
    }

    void cleanup() { SetRequestGateway(nullptr); }

    // Each workbook, with each reader and each import engine, stores what its cells show, or is
    // refused with the cell or the reason and stores nothing.
    void storesWhatCellsShow_data()
    {
        QTest::addColumn<int>("index");
        QVERIFY(m_dir.isValid());
        m_imports = ShownImports(m_dir.path());
        for (int i = 0; i < m_imports.size(); ++i)
            QTest::newRow(qPrintable(m_imports.at(i).name)) << i;
    }
    void storesWhatCellsShow()
    {
        QFETCH(int, index);
        const QString failure = CheckShownImport(m_imports.at(index), m_connection);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A date into a date column is its day, in the form the program writes a date to the engine
    // (SQLite the text at midnight, as every save writes it there): the date cell and the date and
    // time cell both.
    void dateColumnHoldsTheDay()
    {
        const QString path = m_dir.filePath(QStringLiteral("days.xlsx"));
        QVERIFY(WriteZip(path, ShownWorkbook(ShownCellsSheet())));
        for (const int engine : {ENGINE_DATABASE, ENGINE_EXCEL}) {
            QVERIFY(EmptyShown(m_connection));
            QCOMPARE(ImportShown(path, engine), QString());
            QCOMPARE(StoredDays(m_connection, QStringLiteral("2020-01-02")), 2);
        }
    }
};

QTEST_MAIN(TestShownImport)
#include "tst_shownimport.moc"
