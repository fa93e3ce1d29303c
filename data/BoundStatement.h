#pragma once
// Statements of the system's own code with values bound as parameters: the text marks each value
// with "?" (the statements carry no other "?"), which becomes the engine's placeholder. Failures
// are captured like every statement of the connection (the connection's last error text).
#include "platform/db/DbDriver.h"

#include <QList>
#include <QString>
#include <QVariant>

class CDbConnection;

// Runs one statement; false (captured) on failure or a closed connection.
bool ExecuteBound(CDbConnection &db, const QString &sql, const QList<QVariant> &values);
// Runs one query into result; false (captured) on failure or a closed connection.
bool QueryBound(CDbConnection &db, const QString &sql, const QList<QVariant> &values,
                adodb::QueryResult &result);
// Whether text is a decimal integer (optional sign, digits only, within int range).
bool IsDecimalInteger(const QString &text);
