#pragma once
// What a statement that waited for another connection's write lock and could not run says: the
// engine's words ("database is locked") tell a user nothing.
#include <QString>

namespace adodb {

QString DatabaseBusyText(int waitedSeconds);
// Whether a failure's text holds that reason.
bool IsDatabaseBusyText(const QString &text);

} // namespace adodb
