#include "data/SessionContext.h"

#include "foundation/Session.h"

namespace {

void replaceAll(QString &text, const QString &macro, const QString &value, ParamLiteral literal)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(macro, from);
        if (at < 0)
            return;
        const QString put = LiteralAt(text, at, value, literal);
        text.replace(at, macro.size(), put);
        from = at + put.size();
    }
}

} // namespace

SessionContext CurrentSession()
{
    SessionContext session;
    session.UserName = g_strUserName;
    session.UserLevel = g_strUserLevel;
    session.ParentLevel = g_strParentLevel;
    session.GroupName = g_strGroupName;
    session.MayDesign = g_nMayDesign;
    return session;
}

void ReplaceSessionMacros(QString &text, const SessionContext &session, ParamLiteral literal)
{
    replaceAll(text, QStringLiteral("UserName()"), session.UserName, literal);
    replaceAll(text, QStringLiteral("GroupName()"), session.GroupName, literal);
    replaceAll(text, QStringLiteral("MayDesign()"), QString::number(session.MayDesign), literal);
    replaceAll(text, QStringLiteral("CurUser()"), session.UserName, literal);
    replaceAll(text, QStringLiteral("CurLevel()"), session.UserLevel, literal);
    replaceAll(text, QStringLiteral("CurParentLevel()"), session.ParentLevel, literal);
}
