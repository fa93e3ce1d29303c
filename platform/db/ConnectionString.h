#pragma once
// The OLE DB connection strings the system stores, read into what one of our two engines needs.
#include <QList>
#include <QPair>
#include <QString>

namespace adodb {

enum class Engine { None, Sqlite, Postgres };

struct ConnectionParams {
    Engine engine = Engine::None;
    QString file;     // SQLite: the database file as written in "Data Source"
    QString host;     // PostgreSQL
    int port = 0;     // 0: the default port
    QString database; // "Initial Catalog"; "master" becomes "postgres"
    QString user;
    QString password;
};

// name=value parts separated by ";" (a value may be quoted with " or '); names trimmed, as given.
QList<QPair<QString, QString>> ConnectionStringParts(const QString &connectionString);

// Reads the provider and its values. Engine::None when the provider is unknown.
ConnectionParams ParseConnectionString(const QString &connectionString);

// The string with the value of every password part replaced by "******", for error and debug
// texts.
QString MaskConnectionString(const QString &connectionString);

} // namespace adodb
