#pragma once
// What the module tree reads of one model node, for a window that opens the node by its number
// alone: its name, its type and how it opens.
#include <QString>

struct ModelNodeFacts {
    QString name;
    int nodeType = 0;
    int showType = 0; // 0 opens as a tab, else as a pop-up
};

// Through the request road; false when the query failed or there is no such node.
bool QueryModelNode(int id, ModelNodeFacts *facts);
