#pragma once
// The session values a request is served for. The data service reads them from here, never from
// the program-wide globals, so that one service can serve the requests of many users; the client
// passes its own session (CurrentSession), the application server the one of the request's login.
#include "foundation/BuiltIns.h"
#include "foundation/SafeLiteral.h"

#include <QString>

struct SessionContext {
    QString UserName;
    QString UserLevel;   // GroupLevel of the user's department
    QString ParentLevel; // GroupLevel of the parent department
    QString GroupName;   // name of the user's department
    int MayDesign = 0;
    // The login the request belongs to, which owns the uploads it sent: the server numbers its
    // sessions from 1; 0 is the client's own session.
    quint64 SessionId = 0;
};

// The client's own session: the program-wide session values of the logged-in user.
SessionContext CurrentSession();

// The user built-ins with the session's values.
BuiltInValues SessionBuiltIns(const SessionContext &session);

// Replaces the user built-ins ("UserName()", "GroupName()", "MayDesign()", "CurUser()",
// "CurLevel()", "CurParentLevel()", in that order, plain and case-sensitive) by the session's
// values, in place. Statement texts pass ParamLiteral::Sql so that a value can only be a value.
void ReplaceSessionMacros(QString &text, const SessionContext &session,
                          ParamLiteral literal = ParamLiteral::Sql);
