/*
 * Prepares a cell's display rule as a script template when constructed, then runs it for each
 * value. The constructor settles which of three outcomes Apply gives: the value unchanged, an
 * empty text for a refused rule, or the result of the filled script.
 */
#include "report/core/CellDisplayRule.h"

#include "report/core/CReportCell.h"
#include "foundation/BuiltIns.h"
#include "foundation/ScriptEval.h"
#include "foundation/WholeWords.h"

CellDisplayRule::CellDisplayRule(const CReportCell &cell)
    : m_active(!cell.DisplayRule.isEmpty() && !cell.Name.isEmpty())
{
    if (!m_active)
        return;
    // The built-ins of the designer's rule are bound once; the cell's value is bound on each Apply.
    QString refusal;
    const QString rule = FillReferences(cell.DisplayRule, {{}, {}, UserBuiltIns()}, ParamLiteral::Script,
                                        nullptr, &refusal, &m_builtIns);
    m_rule = WholeWordLiteralTemplate(refusal.isEmpty() ? rule : cell.DisplayRule, ParamMarker + cell.Name,
                                      ParamLiteral::Script);
    m_refused = !refusal.isEmpty();
}

QString CellDisplayRule::Apply(const QString &value) const
{
    if (!m_active)
        return value;
    if (m_refused)
        return {};
    // Fill receives a pointer to these bindings, so it gets a copy and the stored built-ins stay
    // the same for the next value.
    ScriptBindings bindings = m_builtIns;
    const QString script = m_rule.Fill(value, &bindings);
    return script.isEmpty() ? QString() : EvalFilledJavaScript(script, bindings);
}
