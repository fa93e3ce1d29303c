/*
 * Copies the program-wide login values into a SessionContext, and turns such a context into the
 * built-in values that replace the user macros of a text.
 */
#include "data/SessionContext.h"

#include "foundation/Session.h"

SessionContext CurrentSession()
{
    // SessionId is not set here: it keeps 0, the client's own session.
    SessionContext session;
    session.UserName = g_strUserName;
    session.UserLevel = g_strUserLevel;
    session.ParentLevel = g_strParentLevel;
    session.GroupName = g_strGroupName;
    session.MayDesign = g_nMayDesign;
    return session;
}

BuiltInValues SessionBuiltIns(const SessionContext &session)
{
    return UserBuiltIns(session.UserName, session.GroupName, session.MayDesign, session.UserLevel,
                        session.ParentLevel);
}

void ReplaceSessionMacros(QString &text, const SessionContext &session, ParamLiteral literal)
{
    text = FillReferences(text, {{}, {}, SessionBuiltIns(session)}, literal);
}
