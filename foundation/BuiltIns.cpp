/*
 * Supplies the values that stand in for built-in names in a designer's text. UserBuiltIns pairs
 * the user names with session values, FilterMacros picks one filter placeholder with its
 * replacement, and both are put into the text by FillReferences.
 */
#include "foundation/BuiltIns.h"

#include "foundation/Session.h"

BuiltInValues UserBuiltIns(const QString &userName, const QString &groupName, int mayDesign,
                           const QString &userLevel, const QString &parentLevel)
{
    return {{QStringLiteral("UserName()"), userName},
            {QStringLiteral("GroupName()"), groupName},
            {QStringLiteral("MayDesign()"), QString::number(mayDesign)},
            {QStringLiteral("CurUser()"), userName},
            {QStringLiteral("CurLevel()"), userLevel},
            {QStringLiteral("CurParentLevel()"), parentLevel}};
}

BuiltInValues UserBuiltIns()
{
    return UserBuiltIns(g_strUserName, g_strGroupName, g_nMayDesign, g_strUserLevel, g_strParentLevel);
}

void ReplaceUserMacros(QString &text, ParamLiteral literal)
{
    text = FillReferences(text, {{}, {}, UserBuiltIns()}, literal);
}

QList<QPair<QString, QString>> FilterMacros(const QString &text, const QString &condition,
                                            ParamLiteral kind, bool untrimmed)
{
    struct Placeholder {
        const char16_t *name;
        const char16_t *prefix;
        const char16_t *whenEmpty;
    };
    static constexpr Placeholder placeholders[] = {
        {u"WhereFilter()", u"Where ", u""},
        {u"AndFilter()", u"And ", u""},
        {u"OrFilter()", u"Or ", u""},
        {u"Filter()", u"", u"(1=1)"},
    };
    // untrimmed affects only the text that is inserted. Whether the condition is empty is judged
    // on the trimmed text below, so a condition of blanks still counts as empty.
    const QString c = untrimmed ? condition : condition.trimmed();
    for (const Placeholder &p : placeholders) {
        const QString name = QString::fromUtf16(p.name);
        // The order of the table matters: "Filter()" is also the tail of the other three names, so
        // it is tried last. The first name found ends the search.
        if (!OccursInCode(text, name, kind))
            continue;
        // Condition "a=1" turns "WhereFilter()" into "Where a=1" and an empty one removes it.
        // "Filter()" has no keyword of its own, so it becomes "(1=1)" and an "and" before it still
        // has an operand.
        return {{name, c.trimmed().isEmpty() ? QString::fromUtf16(p.whenEmpty)
                                             : QString::fromUtf16(p.prefix) + c}};
    }
    return {};
}

QString ExpandFilterMacros(const QString &text, const QString &condition)
{
    // Only where the placeholder stands in code: one inside a literal (a value put into the
    // statement) is never filled.
    return FillReferences(text, {{}, {}, {}, FilterMacros(text, condition, ParamLiteral::Sql)},
                          ParamLiteral::Sql);
}
