#pragma once
// lumo-server --init: creates a new system database (the twelve system tables and their seed
// rows) at the connection string, in either engine.
#include <QString>

// An "Access" string creates the SQLite file (relative to the program folder); a "SQL Server"
// string creates the database named by its Initial Catalog on that server. False with the reason.
bool InitSystemDatabase(const QString &connectionString, QString *error);
// Creates the text-message outbox Assist/SMS/Data.mdb under the server's program folder when it
// is missing, so that queued messages have a place before lumo-sms first runs there.
bool CreateServerOutbox(QString *error);
