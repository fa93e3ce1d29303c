#pragma once
// Test databases on both engines for the database suites. SQLite: a new file in a temporary
// folder. PostgreSQL: a new database on the cluster that the ctest fixture "postgres" started
// (its server connection string is in <build>/pgfixture/connection.txt, or LUMO_PG_CONNECTION:
// the owner role, with CREATEDB and CREATEROLE but not a superuser); dropped again when the
// object goes. Header-only: suites that use it link lumo_platform_db.
// How a test ends when its database is not there: tests/common/DatabaseUnavailable.h.
#include "platform/db/AdoConnection.h"
#include "platform/db/ConnectionString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

class DbTestEngine {
public:
    // The server connection string of the fixture's cluster (database master); empty when none.
    static QString serverConnectionString()
    {
        const QString text = qEnvironmentVariable("LUMO_PG_CONNECTION");
        return text.isEmpty() ? fixtureFile(QStringLiteral("connection.txt")) : text;
    }

    // The connection string of the fixture cluster's superuser (for clean-up and for checking
    // that a superuser owner works too); the owner's when there is none.
    static QString superuserConnectionString()
    {
        const QString text = qEnvironmentVariable("LUMO_PG_SUPERUSER");
        if (!text.isEmpty())
            return text;
        const QString fromFixture = fixtureFile(QStringLiteral("superuser.txt"));
        return fromFixture.isEmpty() ? serverConnectionString() : fromFixture;
    }

    static QString fixtureFile(const QString &name)
    {
        QFile file(fixturePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    static QString fixturePath(const QString &name)
    {
        return QDir::cleanPath(qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/../pgfixture/") + name);
    }

    // Why there is no PostgreSQL server to test on, and where it was looked for.
    static QString missingServerReason()
    {
        return QStringLiteral("the PostgreSQL fixture is not running: LUMO_PG_CONNECTION is not set and %1 "
                              "does not exist (ctest starts the server as fixture/postgres-start; "
                              "LUMO_PG_OPTIONAL=1 skips the PostgreSQL cases instead)")
            .arg(fixturePath(QStringLiteral("connection.txt")));
    }

    // The string with its Initial Catalog replaced.
    static QString withCatalog(const QString &connectionString, const QString &catalog)
    {
        QStringList parts = connectionString.split(QLatin1Char(';'));
        bool found = false;
        for (QString &part : parts)
            if (part.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String("Initial Catalog"),
                                                                        Qt::CaseInsensitive) == 0) {
                part = QStringLiteral("Initial Catalog=") + catalog;
                found = true;
            }
        if (!found)
            parts.append(QStringLiteral("Initial Catalog=") + catalog);
        return parts.join(QLatin1Char(';'));
    }

    // A unique database name for this process.
    static QString uniqueName(const QString &prefix)
    {
        return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid())
            .arg(QRandomGenerator::global()->bounded(1000000));
    }

    // Dropped as the superuser: sessions of other roles (the server's restricted role) may
    // still be connected, and only a superuser may end them.
    static void dropDatabase(const QString &name)
    {
        const QString server = superuserConnectionString();
        if (server.isEmpty())
            return;
        try {
            adodb::AdoConnection master;
            master.open(server);
            master.executeBound(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name), {});
        } catch (const adodb::DbError &) {
        }
    }

    // engine: "sqlite" or "postgres". isValid() false (with the reason) when it cannot be made.
    explicit DbTestEngine(const QString &engine) : m_engine(engine)
    {
        if (engine == QLatin1String("sqlite")) {
            m_path = m_dir.filePath(QStringLiteral("test.dvi"));
            try {
                m_connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_path;
                adodb::AdoConnection::createDatabase(m_connectionString);
            } catch (const adodb::DbError &e) {
                m_reason = e.description();
                m_connectionString.clear();
            }
            return;
        }
        const QString server = serverConnectionString();
        if (server.isEmpty()) {
            m_missing = true;
            m_reason = missingServerReason();
            return;
        }
        m_database = uniqueName(QStringLiteral("lumo_test"));
        try {
            adodb::AdoConnection master;
            master.open(server);
            master.executeBound(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_database), {});
            m_connectionString = withCatalog(server, m_database);
        } catch (const adodb::DbError &e) {
            m_reason = e.description();
            m_database.clear();
        }
    }
    ~DbTestEngine()
    {
        if (!m_database.isEmpty())
            dropDatabase(m_database);
    }

    bool isValid() const { return !m_connectionString.isEmpty(); }
    // Not made for want of the PostgreSQL server (rather than failed on it).
    bool isMissing() const { return m_missing; }
    QString reason() const { return m_reason; }
    QString connectionString() const { return m_connectionString; }
    bool isPostgres() const { return m_engine == QLatin1String("postgres"); }
    QString folder() const { return m_dir.path(); }

private:
    QString m_engine;
    QTemporaryDir m_dir;
    QString m_path;
    QString m_database;
    QString m_connectionString;
    QString m_reason;
    bool m_missing = false;
};
