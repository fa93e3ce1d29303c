#pragma once
// The open window designers, one per module node: opening the designer on a node that already
// has one raises that frame instead of making a second canvas.
#include <QSize>

#include <functional>

class CDlgFrame;

struct DesignerTarget {
    int parentId = 0;
    int parentNodeType = -1;
    int nodeId = -1;
    int nodeType = 0;
};

// Opens "数据窗口设计" maximised for the node and loads its design, or raises the node's open
// frame. saved runs after each successful save with the node id and the saved window type;
// referenceSize gives the size of the main window's current view for the canvas's red lines.
CDlgFrame *OpenDesignerFrame(const DesignerTarget &target,
                             std::function<void(int nodeId, int windowType)> saved,
                             std::function<QSize()> referenceSize = {});
