// Window calculations: the calculation list run by name or by parameter.
#include "panel/PanelEngine.h"

#include "controls/ControlContract.h"
#include "foundation/DebugText.h"
#include "foundation/SafeLiteral.h"
#include "foundation/ScriptEval.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

void PanelEngine::runCalculationItem(const QString &designed, const QString &result, int engine,
                                     bool byName, bool *ran)
{
    *ran = true;
    QString formula = designed;
    if (engine == 0 || engine == 1) {
        // Control values go in as literals of the formula's language.
        const ParamLiteral literal = engine == 0 ? ParamLiteral::Script : ParamLiteral::Sql;
        QString names = ExtractParamNames(formula);
        while (!names.isEmpty()) {
            const QString name = PopToken(names, QStringLiteral(";"));
            if (name.isEmpty())
                continue;
            const QString value = GetControlValue(name);
            // The tab page leaves an empty value unfilled; the pop-up puts in the empty text.
            if (value.isEmpty() && m_host->IsSheet())
                continue;
            if (byName)
                ReplaceEveryLiteral(formula, ParamMarker + name, value, literal);
            else
                ReplaceWholeWordLiteral(formula, ParamMarker + name, value, literal);
        }
        if (formula.contains(ParamMarker)) {
            SendDebugText(QStringLiteral("参数不全:") + formula);
            *ran = false;
            return;
        }
    }
    switch (engine) {
    case 0:
        SetControlValue(result, EvalJavaScript(formula));
        break;
    case 1: {
        QString value;
        if (queryFirstValue(formula, &value))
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
                           item.intAttribute(QStringLiteral("ENGINE")), true, &ran);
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
                           item.intAttribute(QStringLiteral("ENGINE")), false, &ran);
    }
    return 1;
}
