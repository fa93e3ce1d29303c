#pragma once
// The server's log on standard error: one line per request (code, user, status, time; a login's
// line also the client's address) and one per refused connection. Passwords and digests never
// reach it.
#include <QString>

// from: the client's address, left out when empty.
void LogRequest(int code, const QString &userName, const QString &from, int status, qint64 milliseconds);
void LogRefusal(const QString &reason);
void LogServerText(const QString &text);
