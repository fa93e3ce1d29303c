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

} // namespace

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
        if (!mayDesign && OpensWindow(button.NodeType))
            platform::prompt().messageBox(view, kModuleRefusal, QString(), platform::MB_OK);
        return false;
    }
    record.moduleName = button.text();
    runner()(view, record);
    return true;
}
