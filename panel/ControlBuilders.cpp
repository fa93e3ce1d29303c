#include "panel/ControlBuilders.h"

#include "controls/CCheckButton.h"
#include "controls/CCoolTabCtrl.h"
#include "controls/CCheckListBoxCh.h"
#include "controls/CDateTimeCtrlCh.h"
#include "controls/CEditCh.h"
#include "controls/CGridList.h"
#include "controls/CIconView.h"
#include "controls/CGroupBox.h"
#include "controls/CListBoxCh.h"
#include "controls/CRadioBtn.h"
#include "controls/CRichEditCh.h"
#include "controls/CSelfListCtrl.h"
#include "controls/CStaticCh.h"
#include "controls/CTabCtrlTemplate.h"
#include "controls/CTreeCtrlCh.h"
#include "controls/CWBButton.h"
#include "data/CDlgFile1.h"
#include "grid/CAdvanceFilter.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "shell/PictureUtils.h"
#include "shell/TextStyle.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <map>

namespace {

QWidget *buildLabel(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                    QWidget *parent)
{
    auto *label = new CStaticCh;
    label->m_nPage = r.Int5;
    label->m_nAppearance = r.Int6;
    label->ControlRole = r.Int7;
    label->m_nAlign = r.Int8;
    label->m_nMultiLine = r.Ext1;
    label->m_nEllipsis = r.Ext2;
    label->m_nVAlign = r.Ext3;
    label->m_nHidden = r.Ext4;
    label->m_strName = r.Str1;
    label->m_strCaption = r.Str2;
    label->m_strSql = r.Str3;
    label->m_strMessages = r.Str5;
    CopyTextStyle(r.Font, label->m_Font);
    // Without a parent window the object stays unparented; the panel's list owns it.
    label->CreateCtrl(rect, parent);
    return label;
}

// The edit: its slots; it keeps its default font.
QWidget *buildEdit(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                   QWidget *parent)
{
    auto *edit = new CEditCh;
    edit->m_nEnterOrder = r.Int5;
    edit->m_nDataType = r.Int6;
    edit->m_nState = r.Int7;
    edit->ControlRole = r.Int11;
    edit->m_nRange = r.Int12;
    edit->m_nReplaceMode = r.Ext1;
    edit->m_nAllowEmpty = r.Ext2;
    edit->m_nHidden = r.Ext3;
    edit->m_strName = r.Str1;
    edit->m_strDefault = r.Str2;
    edit->m_strMessages = r.Str5;
    edit->m_strLookupSql = r.Str6;
    edit->m_strDisplayFields = r.Str7;
    edit->m_strReplacements = r.Str8;
    edit->m_strFieldFormats = r.Str9;
    edit->m_strLookupCountSql = r.Str10;
    edit->CreateCtrl(rect, parent);
    return edit;
}

// The command button: its slots (not its font), then its icon and appearance once it exists.
QWidget *buildButton(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                     QWidget *parent)
{
    auto *button = new CWBButton;
    button->m_nReserved = r.Int5;
    button->m_nIconPos = r.Int6;
    button->m_nButtonType = r.Int7;
    button->m_nHotKey = r.Int8;
    button->m_nHidden = r.Ext1;
    button->m_strName = r.Str1;
    button->m_strCaption = r.Str2;
    button->m_strSql = r.Str3;
    button->m_strParamWindow = r.Str4;
    button->m_strPreChecks = r.Str5;
    button->m_strSuccessTip = r.Str6;
    button->m_strFailureTip = r.Str7;
    button->m_strMessages = r.Str8;
    button->m_strHoverTip = r.Str9;
    button->m_strAsync = r.Str10;
    if (!button->CreateCtrl(rect, parent))
        return button;
    if (!r.Blob1.isEmpty())
        button->SetIcon(IconFromBytes(r.Blob1));
    button->ApplyAppearance();
    return button;
}

// The data grid: its settings from the record, the window's model id and open parameters; the
// window's open overrides force its read-only, no-add and no-delete flags. Its add, edit, view
// and parameter windows open as pop-up panels.
QWidget *buildGrid(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                   QWidget *parent)
{
    auto *grid = new CGridCtrl(0, 0, 0, 0);
    ReadGridSettings(r, grid);
    if (context.openReadOnly)
        grid->ROnly = 1;
    if (context.openNoAdd)
        grid->NoAdd = 1;
    if (context.openNoDelete)
        grid->NoDelete = 1;
    grid->OwnerWindowID = context.modelId;
    grid->PresetValues = context.openParams;
    grid->Services().OpenWindow = [](CGridCtrl *owner, int modelId, const QString &presets,
                                     QString *record) {
        return CMyLog::RunModal(owner->window(), modelId, presets, record);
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
    frame->m_strName = r.Str1;
    frame->m_strCaption = r.Str2;
    frame->m_nChoiceMode = r.Int5;
    frame->m_nHidden = r.Ext1;
    CopyTextStyle(r.Font, frame->m_Font);
    if (frame->CreateCtrl(rect, parent) && context.buildChildren)
        context.buildChildren(r, frame->ChildParent(), &frame->ChildList());
    return frame;
}

// The multi-line text: its slots; it keeps its default font.
QWidget *buildRichEdit(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                       QWidget *parent)
{
    auto *text = new CRichEditCh;
    text->m_nEnterOrder = r.Int5;
    text->ControlRole = r.Int6;
    text->m_nAllowEmpty = r.Ext1;
    text->m_nHidden = r.Ext2;
    text->m_strName = r.Str1;
    text->CreateCtrl(rect, parent);
    return text;
}

QWidget *buildCheckBox(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                       QWidget *parent)
{
    auto *box = new CCheckButton;
    box->m_nHidden = r.Ext1;
    box->m_nOrder = r.Int5;
    box->m_nDefaultState = r.Int6;
    box->ControlRole = r.Int7;
    box->m_strName = r.Str1;
    box->m_strCaption = r.Str2;
    box->m_strChecked = r.Str3;
    box->m_strUnchecked = r.Str4;
    box->m_strMessages = r.Str5;
    CopyTextStyle(r.Font, box->m_Font);
    box->CreateCtrl(rect, parent);
    return box;
}

// The drop-down list; the panel gives it four times its designed height.
QWidget *buildDropDown(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                       QWidget *parent)
{
    auto *list = new CListBoxCh;
    list->m_nEnterOrder = r.Int5;
    list->m_nStyle = r.Int6;
    list->ControlRole = r.Int7;
    list->m_nAllowEmpty = r.Ext1;
    list->m_nMessageOnSet = r.Ext2;
    list->m_nHidden = r.Ext3;
    list->m_strName = r.Str1;
    list->m_strSource = r.Str2;
    list->m_strMessages = r.Str3;
    list->m_strDefault = r.Str4;
    CopyTextStyle(r.Font, list->m_Font);
    list->CreateCtrl(rect, parent);
    return list;
}

// The date/time picker: its slots; it keeps its default font.
QWidget *buildDateTime(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                       QWidget *parent)
{
    auto *picker = new CDateTimeCtrlCh;
    picker->m_nEnterOrder = r.Int5;
    picker->m_nDisplayFormat = r.Int6;
    picker->ControlRole = r.Int7;
    picker->m_nAllowEmpty = r.Ext1;
    picker->m_nHidden = r.Ext2;
    picker->m_strName = r.Str1;
    picker->m_strMessages = r.Str2;
    picker->CreateCtrl(rect, parent);
    return picker;
}

QWidget *buildRadio(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                    QWidget *parent)
{
    auto *radio = new CRadioBtn;
    radio->m_nInitialCheck = r.Int5;
    radio->m_strName = r.Str1;
    radio->m_strCaption = r.Str2;
    radio->m_strMessages = r.Str3;
    CopyTextStyle(r.Font, radio->m_Font);
    radio->CreateCtrl(rect, parent);
    return radio;
}

// The checked list: its slots; it keeps its default font.
QWidget *buildCheckList(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                        QWidget *parent)
{
    auto *list = new CCheckListBoxCh;
    list->m_nOrder = r.Int5;
    list->ControlRole = r.Int6;
    list->m_nHidden = r.Ext1;
    list->m_strName = r.Str1;
    list->m_strSource = r.Str2;
    list->CreateCtrl(rect, parent);
    return list;
}

// The tab strip: its name; once its window exists, a page per page record with the page's
// controls built into it, then the layout and the first page shown.
QWidget *buildTabStrip(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                       QWidget *parent)
{
    auto *strip = new CCoolTabCtrl;
    strip->Name = r.Str1;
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

// The data-bound tree: its slots and the window's model id; the window's open overrides force its
// rights flags. Its add and edit windows open as pop-up panels.
QWidget *buildTree(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                   QWidget *parent)
{
    auto *tree = new CTreeCtrlCh;
    tree->Hidden = r.Ext1;
    tree->AutoIDFieldType = r.Int5;
    tree->ParentIDFieldType = r.Int6;
    tree->Name = r.Str1;
    tree->DataCommand = r.Str2;
    tree->DataListName = r.Str3;
    tree->RootNodeName = r.Str4;
    tree->AutoIDField = r.Str5;
    tree->ParentIDField = r.Str6;
    tree->NodeNameField = r.Str7;
    tree->KeyFields = r.Str8;
    tree->AddDlgName = r.Str9;
    tree->EditDlgName = r.Str10;
    tree->MessageQueue = r.Str11;
    tree->AutoField = r.Str12;
    tree->AutoFieldRegulation = r.Str13;
    tree->WindowId = context.modelId;
    if (context.openReadOnly)
        tree->ROnly = 1;
    if (context.openNoAdd)
        tree->NoAdd = 1;
    if (context.openNoDelete)
        tree->NoDelete = 1;
    tree->OpenWindow = [](QWidget *owner, int modelId, QString *record) {
        return CMyLog::RunModal(owner->window(), modelId, QString(), record);
    };
    tree->CreateCtrl(rect, parent);
    return tree;
}

// The data-collection grid: its slots; it is always created visible.
QWidget *buildCollectionGrid(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                             QWidget *parent)
{
    auto *list = new CSelfListCtrl;
    list->Name = r.Str1;
    list->ColumnDoc = r.Str2;
    list->MessageQueue = r.Str3;
    list->ROnly = r.Ext1;
    list->NoAdd = r.Ext2;
    list->NoDelete = r.Ext3;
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
    list->Name = r.Str1;
    list->DataSql = r.Str2;
    list->ValueField = r.Str3;
    list->ShowFormat = r.Str4;
    list->RunAdvancedFilter = runAdvancedFilter;
    list->CreateCtrl(rect, parent);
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
    view->Layout = r.Ext1;
    view->Hidden = r.Ext2;
    view->ModelId = context.modelId;
    view->RefreshSeconds = r.Int5;
    view->TileWidth = r.Int6;
    view->TileHeight = r.Int7;
    view->SpaceX = r.Int8;
    view->SpaceY = r.Int9;
    view->ParamSource = r.Int10;
    view->PageSize = r.Int11;
    view->Name = r.Str1;
    view->Sql = r.Str2;
    view->IconRules = r.Str3;
    view->MessageQueue = r.Str4;
    view->MenuItems = r.Str5;
    view->BackPicture = r.Str6;
    view->InfoTip = r.Str7;
    view->TitleField = r.Str8;
    view->IconSize = r.Str9;
    view->PositionField = r.Str10;
    view->TableName = r.Str11;
    view->KeyFields = r.Str12;
    view->ParamWindow = r.Str13;
    view->DefaultParams = r.Str14;
    view->RecordCountCtrl = r.Str15;
    view->PageCountCtrl = r.Str16;
    view->PageIndexCtrl = r.Str17;
    if (view->Hidden)
        view->hide();
    view->OpenWindow = [](QWidget *owner, int modelId, QString *values) {
        return CMyLog::RunModal(owner->window(), modelId, QString(), values);
    };
    view->RunAdvancedFilter = runAdvancedFilter;
    // The first request is posted: the page controls designed after the view exist by the time
    // its reply arrives, also where the reply comes back at once.
    PostMessage(view, WM_DATACHANGE, MT_REBUILD_ICONS, 0);
    return view;
}

std::map<int, ControlBuilder> &builders()
{
    static std::map<int, ControlBuilder> table{
        {CK_STATIC, buildLabel},
        {CK_EDIT, buildEdit},
        {CK_BUTTON, buildButton},
        {CK_GRID, buildGrid},
        {CK_GROUP, buildGroupBox},
        {CK_RICHEDIT, buildRichEdit},
        {CK_CHECK, buildCheckBox},
        {CK_LISTBOX, buildDropDown},
        {CK_DATETIME, buildDateTime},
        {CK_RADIO, buildRadio},
        {CK_CHECKLISTBOX, buildCheckList},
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
