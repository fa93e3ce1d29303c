#pragma once
// Opening the window and report designers from a node button (窗口设计, 报表设计), and what the module tree shows
// after the designer saved a node. The program installs the opener at start (the designer sits
// above the module tree); until then the command does nothing.
#include <functional>

class CStaticBtn;
class QWidget;

// Opens (or raises) the designer for the button's node: parent id, parent type, node id, type.
using WindowDesignerOpenerFn = std::function<void(const CStaticBtn &button)>;
void SetWindowDesignerOpener(WindowDesignerOpenerFn opener);
void OpenWindowDesigner(const CStaticBtn &button);

// Opens the report designer for the button's report node (report/ sits beside the module tree);
// installed by the program at start, until then the command does nothing.
using ReportDesignerOpenerFn = std::function<void(const CStaticBtn &button)>;
void SetReportDesignerOpener(ReportDesignerOpenerFn opener);
void OpenReportDesigner(const CStaticBtn &button);

// After a design of the node was saved: when the active view is the module tree, the node's
// button takes the window type and its icons. False when no button was updated.
bool UpdateSavedNodeButton(QWidget *activeView, int nodeId, int windowType);
