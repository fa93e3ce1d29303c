#pragma once
class QComboBox;

// Refills box with an empty first item and one item "NodeName-ID" per data-collection window
// (Model rows of NodeType 3) directly below the module node nodeId.
void FillChildWindowCombo(QComboBox *box, int nodeId);
