// Window calculations: the calculation list run by name or by parameter.
#include "panel/PanelEngine.h"

#include "controls/ControlContract.h"
#include "foundation/DebugText.h"
#include "foundation/ParamFilling.h"
#include "foundation/SafeLiteral.h"
#include "foundation/ScriptEval.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

void PanelEngine::runCalculationItem(const QString &designed, const QString &result, int engine,
                                     bool *ran)
{
    *ran = true;
    // The tab page leaves an empty value unfilled; the pop-up puts in the empty text.
    const ReferenceLookup controlValue = [this](const QString &name) -> std::optional<QString> {
        const QString value = GetControlValue(name);
        if (value.isEmpty() && m_host->IsSheet())
            return std::nullopt;
        return value;
    };
    // Unfilled names are looked for in the designer's formula: a value may hold a "?".
    auto incomplete = [&](const QString &reason) {
        SendDebugText(reason.isEmpty() ? QStringLiteral("参数不全:") + designed : reason);
        *ran = false;
    };
    switch (engine) {
    case 0: {
        // Control values and built-ins are bound in the formula's scope, in one pass over it.
        const FilledText formula = FillDesignerText(designed, controlValue, ParamLiteral::Script, true);
        if (!formula.ok())
            return incomplete(formula.refusal);
        SetControlValue(result, EvalFilledJavaScript(formula.text, formula.bindings));
        break;
    }
    case 1: {
        // The values travel beside the statement; the data service puts them in for its engine.
        QStringList unfilled;
        const QString values = StatementValues(designed, controlValue, &unfilled);
        if (!unfilled.isEmpty())
            return incomplete(QString());
        QString value;
        if (queryFirstValue(designed, &value, values))
            SetControlValue(result, value);
        break;
    }
    case 2:
        SubstituteMacros(result, designed);
        break;
    default:
        break;
    }
}

LRESULT PanelEngine::CalculateByName(const QString &name)
{
    QList<XmlItem> items;
    if (!ReadXmlItems(FieldCalculations, &items))
        return 1;
    for (const XmlItem &item : items) {
        if (item.attribute(QStringLiteral("NAME")) != name)
            continue;
        bool ran = false;
        runCalculationItem(item.text, item.attribute(QStringLiteral("RESULT")),
                           item.intAttribute(QStringLiteral("ENGINE")), &ran);
        if (ran)
            break;
    }
    return 1;
}

LRESULT PanelEngine::CalculateByParam(const QString &parameter)
{
    QList<XmlItem> items;
    if (!ReadXmlItems(FieldCalculations, &items))
        return 1;
    for (const XmlItem &item : items) {
        if (!ContainsWholeWord(item.text, ParamMarker + parameter))
            continue;
        bool ran = false;
        runCalculationItem(item.text, item.attribute(QStringLiteral("RESULT")),
                           item.intAttribute(QStringLiteral("ENGINE")), &ran);
    }
    return 1;
}
