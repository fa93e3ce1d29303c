#include "navigation/WindowDesignerOpener.h"

#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"

namespace {

WindowDesignerOpenerFn &designerOpener()
{
    static WindowDesignerOpenerFn opener;
    return opener;
}

} // namespace

void SetWindowDesignerOpener(WindowDesignerOpenerFn opener)
{
    designerOpener() = std::move(opener);
}

void OpenWindowDesigner(const CStaticBtn &button)
{
    if (designerOpener())
        designerOpener()(button);
}

bool UpdateSavedNodeButton(QWidget *activeView, int nodeId, int windowType)
{
    auto *tree = qobject_cast<CLumoView *>(activeView);
    if (!tree)
        return false;
    CStaticBtn *button = tree->FindNodeButton(nodeId);
    if (!button)
        return false;
    button->SetNodeType(windowType);
    button->update();
    return true;
}
