#pragma once
// The system database the service suites run on, on both engines: one database per engine for the
// whole suite (SQLite file, or a database on the "postgres" fixture's cluster), with the system
// tables, and a data service connected to it. Suites add a global "engine" column with the rows
// "sqlite" and "postgres" and call service() at the start of each test.
#include "admin/core/SystemSchema.h"
#include "data/CLocalDataService.h"
#include "foundation/Session.h"
#include "tests/common/DatabaseUnavailable.h"

#include <QTest>

#include <functional>
#include <map>
#include <memory>

class ServiceDb {
public:
    // The service on the row's engine; null with the reason when it cannot be had, and *missing
    // true when that is for want of the PostgreSQL server (anything else is a failure).
    CLocalDataService *service(const QString &engine, QString *reason, bool *missing)
    {
        auto &slot = m_engines[engine];
        if (!slot) {
            slot = std::make_unique<DbTestEngine>(engine);
            if (slot->isValid()) {
                const QString failure = createSchema(*slot);
                if (!failure.isEmpty())
                    m_failed[engine] = failure;
            }
        }
        *missing = slot->isMissing();
        if (!slot->isValid()) {
            *reason = slot->reason();
            return nullptr;
        }
        if (m_failed.count(engine)) {
            *reason = QStringLiteral("the system tables could not be created: ") + m_failed[engine];
            return nullptr;
        }
        m_service = std::make_unique<CLocalDataService>();
        if (m_configure)
            m_configure(*m_service);
        if (!m_service->Connection().Open(slot->connectionString())) {
            *reason = QStringLiteral("the service did not connect: ") + m_service->Connection().GetLastError();
            return nullptr;
        }
        return m_service.get();
    }
    bool isPostgres(const QString &engine) const { return engine == QLatin1String("postgres"); }
    // Called with every service made from now on, before it connects (a suite's collaborators).
    void configureServices(std::function<void(CLocalDataService &)> configure) { m_configure = std::move(configure); }
    void reset()
    {
        m_service.reset();
        m_engines.clear();
    }

private:
    // The system tables on the engine's new database; the failing statement and its error, or
    // empty when all are made.
    static QString createSchema(DbTestEngine &engine)
    {
        CDbConnection db;
        if (!db.Open(engine.connectionString()))
            return db.GetLastError();
        const QStringList statements =
            engine.isPostgres() ? SqlServerSchemaStatements() : AccessSchemaStatements();
        for (const QString &statement : statements)
            if (!db.Execute(statement))
                return statement + QStringLiteral(": ") + db.GetLastError();
        return {};
    }

    std::map<QString, std::unique_ptr<DbTestEngine>> m_engines;
    std::map<QString, QString> m_failed;
    std::unique_ptr<CLocalDataService> m_service;
    std::function<void(CLocalDataService &)> m_configure;
};

// Opens the service of the row's engine into `svc`, or ends the test: a failure with the reason,
// or a skip for want of the PostgreSQL server where LUMO_PG_OPTIONAL=1 allows it.
#define SERVICE_OR_SKIP(db, svc)                                                                   \
    QFETCH_GLOBAL(QString, engine);                                                                \
    QString serviceFailure;                                                                        \
    bool serverMissing = false;                                                                    \
    CLocalDataService *svc = (db).service(engine, &serviceFailure, &serverMissing);                \
    if (!svc)                                                                                      \
        END_FOR_DATABASE(serverMissing, serviceFailure);

// The two engine rows of every service suite.
inline void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}
