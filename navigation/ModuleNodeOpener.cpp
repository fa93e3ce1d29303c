#include "navigation/ModuleNodeOpener.h"

#include "navigation/CStaticBtn.h"
#include "platform/Prompt.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace {

void runStandIn(QWidget *parent, const SheetRecord &module)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CMyLog"));
    dialog.setProperty("moduleId", module.moduleId);
    dialog.setProperty("readOnly", module.readOnly);
    dialog.setProperty("noAdd", module.noAdd);
    dialog.setProperty("noDelete", module.noDelete);
    dialog.setWindowTitle(module.moduleName);
    auto *layout = new QVBoxLayout(&dialog);
    auto *name = new QLabel(module.moduleName, &dialog);
    name->setTextFormat(Qt::PlainText); // a stored name is shown as text
    layout->addWidget(name);
    platform::prompt().execDialog(&dialog);
}

ModulePopupRunner &runner()
{
    static ModulePopupRunner r = runStandIn;
    return r;
}

// Node types that open a window: a data window, a collection window, a hidden operation window.
bool opensWindow(int nodeType)
{
    return nodeType == 2 || nodeType == 3 || nodeType == 5;
}

} // namespace

bool ModuleNodeRights(const UserFunctionTree &rights, int nodeId, int nodeType, bool mayDesign,
                      SheetRecord *record)
{
    record->moduleId = nodeId;
    if (!mayDesign)
        return opensWindow(nodeType) && OpenableRightsNode(rights, nodeId, record);
    if (nodeType == 5) {
        record->readOnly = record->noAdd = record->noDelete = 0;
        return true;
    }
    if (nodeType != 2 && nodeType != 3)
        return false;
    record->readOnly = record->noAdd = record->noDelete = 1;
    for (const UserFunctionNode &entry : rights) {
        if (entry.ID == nodeId && entry.NodeType == 2) {
            record->readOnly = entry.ReadOnly;
            record->noAdd = entry.NoAdd;
            record->noDelete = entry.NoDelete;
            break;
        }
    }
    return true;
}

void SetModulePopupRunner(ModulePopupRunner r)
{
    runner() = r ? std::move(r) : ModulePopupRunner(runStandIn);
}

bool OpenModuleNode(QWidget *view, const CStaticBtn &button, const UserFunctionTree &rights,
                    bool mayDesign)
{
    SheetRecord record;
    if (!ModuleNodeRights(rights, button.NodeId, button.NodeType, mayDesign, &record)) {
        // A window the user sees but may not open (a folder above it is not his department's):
        // he is told, rather than nothing happening.
        if (!mayDesign && opensWindow(button.NodeType))
            platform::prompt().messageBox(view, QStringLiteral("您的权限不允许打开此模块!"), QString(),
                                          platform::MB_OK);
        return false;
    }
    record.moduleName = button.text();
    runner()(view, record);
    return true;
}
