#pragma once
// The names a PostgreSQL text writes in its code: every bare word as the engine folds it (lower
// case) and every quoted name, also lower-cased. Words inside strings and comments are not names;
// numbers and $n placeholders are left out. Read to tell whether a text could call a function the
// engine lists by name.
#include <QSet>
#include <QString>

namespace adodb {

void AddPostgresNames(const QString &text, QSet<QString> *names);

} // namespace adodb
