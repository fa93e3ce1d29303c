#include "foundation/BuiltIns.h"

#include "foundation/Session.h"

namespace {

void replaceAll(QString &text, const QString &macro, const QString &value, ParamLiteral literal)
{
    if (literal == ParamLiteral::AsWritten) {
        text.replace(macro, value);
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype g = text.indexOf(macro, from);
        if (g < 0)
            return;
        const QString put = LiteralAt(text, g, value, literal);
        text.replace(g, macro.size(), put);
        from = g + put.size();
    }
}

} // namespace

void ReplaceUserMacros(QString &text, ParamLiteral literal)
{
    replaceAll(text, QStringLiteral("UserName()"), g_strUserName, literal);
    replaceAll(text, QStringLiteral("GroupName()"), g_strGroupName, literal);
    replaceAll(text, QStringLiteral("MayDesign()"), QString::number(g_nMayDesign), literal);
    replaceAll(text, QStringLiteral("CurUser()"), g_strUserName, literal);
    replaceAll(text, QStringLiteral("CurLevel()"), g_strUserLevel, literal);
    replaceAll(text, QStringLiteral("CurParentLevel()"), g_strParentLevel, literal);
}

QString ExpandFilterMacros(const QString &text, const QString &condition)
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
    const QString c = condition.trimmed();
    for (const Placeholder &p : placeholders) {
        const QString name = QString::fromUtf16(p.name);
        if (!text.contains(name))
            continue;
        QString out = text;
        out.replace(name, c.isEmpty() ? QString::fromUtf16(p.whenEmpty)
                                      : QString::fromUtf16(p.prefix) + c);
        return out;
    }
    return text;
}
