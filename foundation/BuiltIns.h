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

// The text with the first kind of filter placeholder that occurs in code ("WhereFilter()",
// "AndFilter()", "OrFilter()", "Filter()", in that order) filled with the trimmed condition.
// The condition is a filter that the program or the designer built; it goes in as written. A
// placeholder inside a literal (a value filled into the statement) is never filled.
QString ExpandFilterMacros(const QString &text, const QString &condition);

// The filter placeholder of a designer's text that ExpandFilterMacros fills, with what it becomes,
// as a code macro for FillReferences: for statement kinds only a placeholder that stands in code
// counts, so that one inside a value or a literal is never filled. untrimmed keeps the condition
// as given (the query step's own rule for a non-empty condition). None when none occurs.
QList<QPair<QString, QString>> FilterMacros(const QString &text, const QString &condition,
                                            ParamLiteral kind, bool untrimmed = false);
