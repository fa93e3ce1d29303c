#pragma once
// User built-ins ("UserName()" and the like) and filter placeholders ("WhereFilter()" ...).
#include "foundation/SafeLiteral.h"

#include <QString>

// The user built-ins ("UserName()", "GroupName()", "MayDesign()", "CurUser()", "CurLevel()",
// "CurParentLevel()") with the values of the given session.
using BuiltInValues = QList<QPair<QString, QString>>;
BuiltInValues UserBuiltIns(const QString &userName, const QString &groupName, int mayDesign,
                           const QString &userLevel, const QString &parentLevel);
// The same with the logged-in user's session values.
BuiltInValues UserBuiltIns();

// Replaces every occurrence of the user built-ins by the session values, in place. With a literal
// kind other than AsWritten each value is made a literal of that kind where it stands.
void ReplaceUserMacros(QString &text, ParamLiteral literal = ParamLiteral::AsWritten);

// The text with the first kind of filter placeholder that occurs ("WhereFilter()",
// "AndFilter()", "OrFilter()", "Filter()", in that order) filled with the trimmed condition.
// The condition is a filter that the program or the designer built; it goes in as written.
QString ExpandFilterMacros(const QString &text, const QString &condition);
