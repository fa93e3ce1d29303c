#include "panel/ControlBuilders.h"

#include "controls/CCheckButton.h"
#include "controls/CCheckListBoxCh.h"
#include "controls/CCoolTabCtrl.h"
#include "controls/CDateTimeCtrlCh.h"
#include "controls/CEditCh.h"
#include "controls/CGridList.h"
#include "controls/CGroupBox.h"
#include "controls/CIconView.h"
#include "controls/CListBoxCh.h"
#include "controls/COleContainer.h"
#include "controls/CPictureCh.h"
#include "controls/CProgress.h"
#include "controls/CRadioBtn.h"
#include "controls/CRichEditCh.h"
#include "controls/CSelfListCtrl.h"
#include "controls/CStaticCh.h"
#include "controls/CTabCtrlTemplate.h"
#include "controls/CTreeCtrlCh.h"
#include "controls/CWBButton.h"
#include "data/CDlgFile1.h"
#include "designer/records/DesignRecord.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "grid/CAdvanceFilter.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"
#include "panel/HostedPageBuilder.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "shell/PictureUtils.h"
#include "shell/ResourceIcons.h"

#include <map>

namespace {

// The kinds that need nothing beyond their record: the control with its slots, its window in the
// parent.
template <class C>
QWidget *buildPlain(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                    QWidget *parent)
{
    auto *control = new C;
    LoadDesignSlots(r, control);
    // Without a parent window the object stays unparented; the panel's list owns it.
    control->CreateCtrl(rect, parent);
    return control;
}

// The command button: its slots, then its icon and appearance once it exists.
QWidget *buildButton(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                     QWidget *parent)
{
    auto *button = new CWBButton;
    LoadDesignSlots(r, button);
    if (!button->CreateCtrl(rect, parent))
        return button;
    ApplyButtonIcon(button);
    button->ApplyAppearance();
    return button;
}

// The data grid: its settings from the record, the window's model id and open parameters. Its
// add, edit, view and parameter windows open as pop-up panels.
QWidget *buildGrid(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                   QWidget *parent)
{
    auto *grid = new CGridCtrl(0, 0, 0, 0);
    LoadDesignSlots(r, grid);
    grid->OwnerWindowID = context.modelId;
    grid->PresetValues = context.openParams;
    grid->Services().OpenWindow = [](CGridCtrl *owner, int modelId, const QString &presets,
                                     QString *record, const GridServices::WindowAcceptor &accept) {
        return CMyLog::RunModal(owner->window(), modelId, presets, record, accept);
    };
    if (parent)
        grid->Create(rect, parent);
    return grid;
}

// The group frame: its slots and font; once its window exists, its children inside it.
QWidget *buildGroupBox(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                       QWidget *parent)
{
    auto *frame = new CGroupBox;
    LoadDesignSlots(r, frame);
    if (frame->CreateCtrl(rect, parent) && context.buildChildren)
        context.buildChildren(r, frame->ChildParent(), &frame->ChildList());
    return frame;
}

// The tab strip: its name; once its window exists, a page per page record with the page's
// controls built into it, then the layout and the first page shown.
QWidget *buildTabStrip(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                       QWidget *parent)
{
    auto *strip = new CCoolTabCtrl;
    LoadDesignSlots(r, strip);
    if (!strip->Create(false, rect, parent))
        return strip;
    for (const auto &pageRecord : r.Children) {
        if (!pageRecord || pageRecord->Kind != CK_TABPAGE)
            continue;
        CTabCtrlTemplate *page = strip->AddTemplatePage(pageRecord->Str1, pageRecord->Str2);
        if (!page)
            continue;
        page->WindowId = context.modelId;
        if (context.buildChildren)
            context.buildChildren(*pageRecord, page, &page->ChildList());
    }
    strip->RecalcLayout();
    strip->SetActivePage(strip->ActivePage >= 0 ? strip->ActivePage : 0);
    return strip;
}

// The data-bound tree: its slots and the window's model id. Its add and edit windows open as
// pop-up panels.
QWidget *buildTree(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                   QWidget *parent)
{
    auto *tree = new CTreeCtrlCh;
    LoadDesignSlots(r, tree);
    tree->WindowId = context.modelId;
    tree->OpenWindow = [](QWidget *owner, int modelId, QString *record) {
        return CMyLog::RunModal(owner->window(), modelId, QString(), record);
    };
    tree->LoadOnCreate = context.designOnly ? 0 : 1;
    tree->CreateCtrl(rect, parent);
    return tree;
}

// The data-collection grid: its slots; it is always created visible.
QWidget *buildCollectionGrid(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                             QWidget *parent)
{
    auto *list = new CSelfListCtrl;
    LoadDesignSlots(r, list);
    list->CreateCtrl(rect, parent);
    return list;
}

// The grid's advanced filter dialog over a field list; true on OK with its condition.
bool runAdvancedFilter(QWidget *owner, const QString &fields, QString *condition)
{
    CAdvanceFilter dialog(owner);
    dialog.FieldListDocument = fields;
    if (platform::prompt().execDialog(&dialog) != QDialog::Accepted)
        return false;
    *condition = dialog.Condition;
    return true;
}

// The report-style pick list: its slots; its advanced filter is the grid's dialog.
QWidget *buildGridList(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                       QWidget *parent)
{
    auto *list = new CGridList;
    LoadDesignSlots(r, list);
    list->RunAdvancedFilter = runAdvancedFilter;
    list->CreateCtrl(rect, parent);
    if (list->Hidden)
        list->hide();
    return list;
}

// The icon table: its view is created first; without one the record is skipped. Then its slots
// and the window's model id, and its first request. Its parameter window opens as a pop-up panel.
QWidget *buildIconView(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                       QWidget *parent)
{
    CIconView *view = CIconView::CreateIconView(rect, parent);
    if (!view)
        return nullptr;
    LoadDesignSlots(r, view);
    view->ModelId = context.modelId;
    if (view->Hidden)
        view->hide();
    view->OpenWindow = [](QWidget *owner, int modelId, QString *values) {
        return CMyLog::RunModal(owner->window(), modelId, QString(), values);
    };
    view->RunAdvancedFilter = runAdvancedFilter;
    // The first request is posted: the page controls designed after the view exist by the time
    // its reply arrives, also where the reply comes back at once. A design shown without data
    // asks for none.
    if (!context.designOnly)
        PostMessage(view, WM_DATACHANGE, MT_REBUILD_ICONS, 0);
    return view;
}

std::map<int, ControlBuilder> &builders()
{
    static std::map<int, ControlBuilder> table{
        {CK_STATIC, buildPlain<CStaticCh>},
        {CK_EDIT, buildPlain<CEditCh>},
        {CK_BUTTON, buildButton},
        {CK_GRID, buildGrid},
        {CK_GROUP, buildGroupBox},
        {CK_RICHEDIT, buildPlain<CRichEditCh>},
        {CK_CHECK, buildPlain<CCheckButton>},
        {CK_LISTBOX, buildPlain<CListBoxCh>},
        {CK_DATETIME, buildPlain<CDateTimeCtrlCh>},
        {CK_PICTURE, buildPlain<CPictureCh>},
        {CK_OLE, buildPlain<COleContainer>},
        {CK_RADIO, buildPlain<CRadioBtn>},
        {CK_CHART, HostedPageBuilder(CK_CHART, CreateWebEnginePage)},
        {CK_CHECKLISTBOX, buildPlain<CCheckListBoxCh>},
        {CK_DITU, HostedPageBuilder(CK_DITU, CreateWebEnginePage)},
        {CK_OBJECTHTML, HostedPageBuilder(CK_OBJECTHTML, CreateWebEnginePage)},
        {CK_PROGRESS, buildPlain<CProgress>},
        {CK_TABCTRL, buildTabStrip},
        {CK_TREE, buildTree},
        {CK_LISTCTRL, buildCollectionGrid},
        {CK_GRIDLIST, buildGridList},
        {CK_ICONVIEW, buildIconView},
    };
    return table;
}

} // namespace

ControlBuilder ControlBuilderFor(int kind)
{
    // Pages are built by their tab strip; a view or an unused kind is never a control.
    if (kind == CK_TABPAGE || kind == CK_SHEETVIEW || (kind >= 16 && kind <= 19))
        return {};
    const auto it = builders().find(kind);
    return it == builders().end() ? ControlBuilder() : it->second;
}

void SetControlBuilder(int kind, ControlBuilder builder)
{
    if (builder)
        builders()[kind] = std::move(builder);
    else
        builders().erase(kind);
}

void ApplyButtonIcon(CWBButton *button)
{
    if (button->m_nButtonType == 2)
        button->SetIcon(ResourcePixmap(421, 32).toImage());
    else if (!button->m_IconBytes.isEmpty())
        button->SetIcon(IconFromBytes(button->m_IconBytes));
}

int BuilderHeight(int kind, int designedHeight)
{
    return kind == CK_LISTBOX ? designedHeight * 4 : designedHeight;
}
