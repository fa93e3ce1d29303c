#include "report/core/CellDisplayRule.h"

#include "report/core/CReportCell.h"
#include "foundation/ScriptEval.h"
#include "foundation/WholeWords.h"

CellDisplayRule::CellDisplayRule(const CReportCell &cell)
    : m_active(!cell.DisplayRule.isEmpty() && !cell.Name.isEmpty())
{
    if (m_active)
        m_rule = WholeWordLiteralTemplate(cell.DisplayRule, ParamMarker + cell.Name, ParamLiteral::Script);
}

QString CellDisplayRule::Apply(const QString &value) const
{
    if (!m_active)
        return value;
    return EvalJavaScript(m_rule.Fill(value));
}
