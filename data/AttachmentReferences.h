#pragma once
// Whether a stored attachment file is still in use: any row of any table may name it, since a row
// can be copied with its attachment by SQL ("insert into T select ... from T"). A save that stops
// naming a file removes the file only when this says no row names it any more.
#include <QString>

class CDbConnection;

// True when a column of a table of the database holds an attachment reference with that stored
// name (a binary column the archived COleFile, a text column "display name:stored name"), and
// also when that cannot be told (a table that cannot be read, a transaction still open): a file
// is kept rather than lost.
bool AnyRowNamesFile(CDbConnection &db, const QString &storedName);
