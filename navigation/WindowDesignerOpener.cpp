/*
 * Holds the two designer openers the program installs and calls them for a node button, and passes
 * a saved node's new type on to the module tree.
 */
#include "navigation/WindowDesignerOpener.h"

#include "navigation/CLumoView.h"

namespace {

WindowDesignerOpenerFn &designerOpener()
{
    // A function-local static is built on first use, so installing an opener does not depend on
    // the order of static initialization.
    static WindowDesignerOpenerFn opener;
    return opener;
}

ReportDesignerOpenerFn &reportOpener()
{
    static ReportDesignerOpenerFn opener;
    return opener;
}

} // namespace

void SetReportDesignerOpener(ReportDesignerOpenerFn opener)
{
    reportOpener() = std::move(opener);
}

void OpenReportDesigner(const CStaticBtn &button)
{
    if (reportOpener())
        reportOpener()(button);
}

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
    // The cast gives null for a null view or one of another class.
    auto *tree = qobject_cast<CLumoView *>(activeView);
    return tree && tree->NodeTypeChanged(nodeId, windowType) != nullptr;
}
