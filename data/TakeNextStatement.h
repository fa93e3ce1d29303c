#pragma once
// Splits SQL scripts into statements at "go" tokens and "--" comments.
#include "platform/db/ConnectionString.h"

#include <QString>

// Returns the next statement of the script and removes it (and the separators before the rest)
// from the script. The script is read with the engine's lexical rules: a "--" comment (to the end
// of its line) ends the statement and is dropped, a "go" word ends it too; runs of white space
// become single blanks, except inside literals, quoted names and block comments, which are kept
// as written.
QString TakeNextStatement(QString &script, adodb::Engine engine);
