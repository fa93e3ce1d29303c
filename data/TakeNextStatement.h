#pragma once
// Splits SQL scripts into statements at "go" tokens and "--" comment tokens.
#include <QString>

// Returns the next statement of the script and removes it (and the separators before the rest)
// from the script. Runs of white space become single blanks, except inside quoted literals and
// quoted names, which are kept as written.
QString TakeNextStatement(QString &script);
