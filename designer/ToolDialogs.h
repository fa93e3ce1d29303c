#pragma once
// The dialogs the composite tools ask before placing: the record-count names (CInputGridRecord,
// also for the page buttons), the sum and average lists (CSumAvgInput) and the field import
// (CFieldInput). Each gives its answer, or nothing when cancelled.
#include "designer/ToolLayouts.h"

#include <optional>

class CDlgView;
class QString;

std::optional<GridRecordNames> AskGridRecordNames(CDlgView *view);
std::optional<SumAverageLists> AskSumAverageLists(CDlgView *view);
// The field import from the data sources of the node's stored window or of its parent's.
std::optional<FieldImport> AskFieldImport(CDlgView *view, int nodeId, int parentId);
// The field import a settings document of the field import dialog asks for; nothing when the
// text is not such a document.
std::optional<FieldImport> ReadFieldImport(const QString &document);

// The text a command shows while its dialog is not part of the program yet.
QString NotBuiltYetText();
