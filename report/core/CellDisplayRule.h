#pragma once
// A cell's display rule, cut into its pieces once: the JavaScript text with its whole-word
// references "?Name" (Name being the cell's name) to be filled with a value. Each Apply binds the
// value (and the built-ins) in the rule's scope and evaluates it on a fresh engine.
#include "foundation/SafeLiteral.h"

#include <QString>

class CReportCell;

class CellDisplayRule {
public:
    explicit CellDisplayRule(const CReportCell &cell);

    // Without a rule or a name, the value unchanged; otherwise the rule's result text (empty when
    // it fails or runs too long).
    QString Apply(const QString &value) const;

private:
    bool m_active = false;
    bool m_refused = false; // a built-in stands where no value can
    WholeWordLiteralTemplate m_rule;
    ScriptBindings m_builtIns;
};
