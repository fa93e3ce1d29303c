#pragma once
// The server's log on standard error: one line per request (code, user, status, time) and one per
// refused connection. Passwords and digests never reach it.
#include <QString>

void LogRequest(int code, const QString &userName, int status, qint64 milliseconds);
void LogRefusal(const QString &reason);
void LogServerText(const QString &text);
