#pragma once
// The dialogs the composite tools ask before placing: the record-count names (CInputGridRecord,
// also for the page buttons) and the sum and average lists (CSumAvgInput), and the field import
// (CFieldInput). Each gives its answer, or nothing when cancelled. A dialog that is not part of
// the program yet says so and gives nothing.
#include "designer/ToolLayouts.h"

#include <optional>

class QWidget;

std::optional<GridRecordNames> AskGridRecordNames(QWidget *owner);
std::optional<SumAverageLists> AskSumAverageLists(QWidget *owner);
// The field import of the node's data source (its parent's for a child window).
std::optional<FieldImport> AskFieldImport(QWidget *owner, int nodeId, int parentId);

// The text a command shows while its dialog is not part of the program yet.
QString NotBuiltYetText();
