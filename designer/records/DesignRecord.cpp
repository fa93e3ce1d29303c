/*
 * Describes, for each control kind, which record field holds which control member, and copies
 * designs both ways from that description. One factory function per kind builds a DesignKind from
 * DESIGN_SLOT entries; designKinds collects them once in a map shared by the functions at the end.
 * Loading and saving look up the kind, run each slot's copy function and then copy the text style
 * if the kind has a font accessor. The same field means different things in different kinds, so a
 * record can be read only through the entry of its own kind.
 */
#include "designer/records/DesignRecord.h"

#include "controls/CChartView.h"
#include "controls/CCheckButton.h"
#include "controls/CCheckListBoxCh.h"
#include "controls/CCoolTabCtrl.h"
#include "controls/CDTHtmlView.h"
#include "controls/CDateTimeCtrlCh.h"
#include "controls/CEditCh.h"
#include "controls/CGridList.h"
#include "controls/CGroupBox.h"
#include "controls/CIconView.h"
#include "controls/CListBoxCh.h"
#include "controls/CObjectHtml.h"
#include "controls/COleContainer.h"
#include "controls/CPictureCh.h"
#include "controls/CProgress.h"
#include "controls/CRadioBtn.h"
#include "controls/CRichEditCh.h"
#include "controls/CSelfListCtrl.h"
#include "controls/CStaticCh.h"
#include "controls/CTreeCtrlCh.h"
#include "controls/CWBButton.h"
#include "data/CDlgFile1.h"
#include "foundation/ControlKinds.h"
#include "grid/CGridCtrl.h"
#include "shell/TextStyle.h"

#include <map>
#include <type_traits>

namespace {

// One slot of a kind: the record field and the member of control class C it holds.
template <class C, class T, class D>
DesignSlot bindSlot(const char *slot, T CDlgFile1::*field, const char *property,
                    std::type_identity_t<T> C::*member, const D &defaultValue)
{
    // T is deduced from the record field alone; type_identity_t keeps the member out of the
    // deduction. A member of another type therefore fails to compile instead of being converted on
    // each copy, while a member inherited from a base of C is still accepted.
    DesignSlot s;
    s.slot = slot;
    s.property = property;
    // Converted to the field's own type first, so that the default and the result of value hold
    // the same type and can be compared directly.
    s.defaultValue = QVariant::fromValue(T(defaultValue));
    // The cast is unchecked: the control must really be a C, which LoadDesignSlots and
    // SaveDesignSlots make sure of through GetControlKind. The member pointers are captured by
    // value, so a slot can be copied and kept after bindSlot returns.
    s.load = [field, member](const CDlgFile1 &r, QObject *control) {
        static_cast<C *>(control)->*member = r.*field;
    };
    s.save = [field, member](const QObject *control, CDlgFile1 &r) {
        r.*field = static_cast<const C *>(control)->*member;
    };
    // Needs no control, so a record can be compared with the defaults before anything is created
    // from it.
    s.value = [field](const CDlgFile1 &r) { return QVariant::fromValue(r.*field); };
    return s;
}

// Needs a local alias named Control in the function that uses it. In labelKind, DESIGN_SLOT(Int5,
// m_nPage, 0) becomes bindSlot<CStaticCh>("Int5", &CDlgFile1::Int5, "m_nPage",
// &CStaticCh::m_nPage, 0), so the texts cannot drift from the fields they name.
#define DESIGN_SLOT(Slot, Member, Default) \
    bindSlot<Control>(#Slot, &CDlgFile1::Slot, #Member, &Control::Member, Default)

// Fills the parts that each kind has. The font accessor and saveFirst are left as DesignKind sets
// them, and the functions at the end test both before use, so a kind without them needs no extra
// code. The maker creates the control without a parent, which leaves its ownership to the caller.
template <class C>
DesignKind kindOf(int kind, const char *className, std::vector<DesignSlot> slotList)
{
    DesignKind k;
    k.kind = kind;
    k.className = className;
    k.slotList = std::move(slotList);
    k.make = [] { return new C; };
    return k;
}

// Gives both directions access to the control's own m_Font: loading writes through the returned
// pointer, saving reads through it. The pointer is into the control and lives no longer than it
// does.
template <class C>
void withFont(DesignKind &k)
{
    k.font = [](QObject *control) { return &static_cast<C *>(control)->m_Font; };
}

const QString kNoText;

DesignKind labelKind()
{
    using Control = CStaticCh;
    // These pairs are the storage format of a label. Moving a member to another field makes
    // designs saved earlier load into the wrong member; a new setting should take a field the kind
    // does not use yet.
    DesignKind k = kindOf<Control>(CK_STATIC, "CStaticCh", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Str2, m_strCaption, QStringLiteral("静态框")),
        DESIGN_SLOT(Str3, m_strSql, kNoText),
        DESIGN_SLOT(Str5, m_strMessages, kNoText),
        DESIGN_SLOT(Int5, m_nPage, 0),
        DESIGN_SLOT(Int6, m_nAppearance, 0),
        DESIGN_SLOT(Int7, ControlRole, 0),
        DESIGN_SLOT(Int8, m_nAlign, 1),
        DESIGN_SLOT(Ext1, m_nMultiLine, 0),
        DESIGN_SLOT(Ext2, m_nEllipsis, 0),
        DESIGN_SLOT(Ext3, m_nVAlign, 0),
        DESIGN_SLOT(Ext4, m_nHidden, 0),
        DESIGN_SLOT(Ext5, SaveFirst, 0),
    });
    withFont<Control>(k);
    // Must name the same field as the SaveFirst slot above, because SaveFirstOf reads the flag
    // from the record without a control. The field differs by kind: Ext5 here, Ext2 for a group,
    // Ext4 for an edit.
    k.saveFirst = &CDlgFile1::Ext5;
    return k;
}

DesignKind groupKind()
{
    using Control = CGroupBox;
    // Ext1 is the hidden flag here but the multi-line flag in a label, which is why fields cannot
    // be copied between records of different kinds by slot name.
    DesignKind k = kindOf<Control>(CK_GROUP, "CGroupBox", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Str2, m_strCaption, QStringLiteral("Group框")),
        DESIGN_SLOT(Int5, m_nChoiceMode, 0),
        DESIGN_SLOT(Ext1, m_nHidden, 0),
        DESIGN_SLOT(Ext2, SaveFirst, 0),
    });
    withFont<Control>(k);
    k.saveFirst = &CDlgFile1::Ext2;
    return k;
}

DesignKind editKind()
{
    using Control = CEditCh;
    // Int8 to Int10 are not part of an edit's format: loading ignores them and saving leaves them
    // as the record had them.
    DesignKind k = kindOf<Control>(CK_EDIT, "CEditCh", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Str2, m_strDefault, kNoText),
        DESIGN_SLOT(Str5, m_strMessages, kNoText),
        DESIGN_SLOT(Str6, m_strLookupSql, kNoText),
        DESIGN_SLOT(Str7, m_strDisplayFields, kNoText),
        DESIGN_SLOT(Str8, m_strReplacements, kNoText),
        DESIGN_SLOT(Str9, m_strFieldFormats, kNoText),
        DESIGN_SLOT(Str10, m_strLookupCountSql, kNoText),
        DESIGN_SLOT(Int5, m_nEnterOrder, -1),
        DESIGN_SLOT(Int6, m_nDataType, 0),
        DESIGN_SLOT(Int7, m_nState, 0),
        DESIGN_SLOT(Int11, ControlRole, 0),
        DESIGN_SLOT(Int12, m_nRange, 0),
        DESIGN_SLOT(Ext1, m_nReplaceMode, 0),
        DESIGN_SLOT(Ext2, m_nAllowEmpty, 1),
        DESIGN_SLOT(Ext3, m_nHidden, 0),
        DESIGN_SLOT(Ext4, SaveFirst, 0),
    });
    // No withFont call in this kind, so record.Font is neither applied to an edit nor filled from
    // it.
    k.saveFirst = &CDlgFile1::Ext4;
    return k;
}

DesignKind richEditKind()
{
    using Control = CRichEditCh;
    // Returned without a saveFirst field, so SaveFirstOf answers 0 for every rich edit.
    return kindOf<Control>(CK_RICHEDIT, "CRichEditCh", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Int5, m_nEnterOrder, -1),
        DESIGN_SLOT(Int6, ControlRole, 0),
        DESIGN_SLOT(Ext1, m_nAllowEmpty, 1),
        DESIGN_SLOT(Ext2, m_nHidden, 0),
    });
}

DesignKind checkKind()
{
    using Control = CCheckButton;
    // Str3 and Str4 are text fields, so the defaults for the two states are the strings "1" and
    // "0", not numbers.
    DesignKind k = kindOf<Control>(CK_CHECK, "CCheckButton", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Str2, m_strCaption, QStringLiteral("多项选择框")),
        DESIGN_SLOT(Str3, m_strChecked, QStringLiteral("1")),
        DESIGN_SLOT(Str4, m_strUnchecked, QStringLiteral("0")),
        DESIGN_SLOT(Str5, m_strMessages, kNoText),
        DESIGN_SLOT(Int5, m_nOrder, -1),
        DESIGN_SLOT(Int6, m_nDefaultState, 0),
        DESIGN_SLOT(Int7, ControlRole, 0),
        DESIGN_SLOT(Ext1, m_nHidden, 0),
        DESIGN_SLOT(Ext2, SaveFirst, 0),
    });
    withFont<Control>(k);
    k.saveFirst = &CDlgFile1::Ext2;
    return k;
}

DesignKind dropDownKind()
{
    using Control = CListBoxCh;
    DesignKind k = kindOf<Control>(CK_LISTBOX, "CListBoxCh", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Str2, m_strSource, kNoText),
        DESIGN_SLOT(Str3, m_strMessages, kNoText),
        DESIGN_SLOT(Str4, m_strDefault, kNoText),
        DESIGN_SLOT(Int5, m_nEnterOrder, -1),
        DESIGN_SLOT(Int6, m_nStyle, 0),
        DESIGN_SLOT(Int7, ControlRole, 0),
        DESIGN_SLOT(Ext1, m_nAllowEmpty, 1),
        DESIGN_SLOT(Ext2, m_nMessageOnSet, 0),
        DESIGN_SLOT(Ext3, m_nHidden, 0),
        DESIGN_SLOT(Ext4, SaveFirst, 0),
    });
    withFont<Control>(k);
    k.saveFirst = &CDlgFile1::Ext4;
    return k;
}

DesignKind dateTimeKind()
{
    using Control = CDateTimeCtrlCh;
    // m_nAllowEmpty starts at 0 here, while edits, rich edits and drop-downs start at 1. The
    // default has to follow the control's constructor, not the other kinds.
    DesignKind k = kindOf<Control>(CK_DATETIME, "CDateTimeCtrlCh", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Str2, m_strMessages, kNoText),
        DESIGN_SLOT(Int5, m_nEnterOrder, -1),
        DESIGN_SLOT(Int6, m_nDisplayFormat, 1),
        DESIGN_SLOT(Int7, ControlRole, 0),
        DESIGN_SLOT(Ext1, m_nAllowEmpty, 0),
        DESIGN_SLOT(Ext2, m_nHidden, 0),
        DESIGN_SLOT(Ext3, SaveFirst, 0),
    });
    k.saveFirst = &CDlgFile1::Ext3;
    return k;
}

// The grid's settings; Str19, Str29 and Str30 are not stored.
DesignKind gridKind()
{
    using Control = CGridCtrl;
    // Saving writes only the listed fields, so a record that is reused keeps whatever its unlisted
    // Str19, Str29 and Str30 held. Among the tips, the delete question and the three failure texts
    // have default wording, while the three success texts start blank.
    DesignKind k = kindOf<Control>(CK_GRID, "CGridCtrl", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Str2, SQLText, kNoText),
        DESIGN_SLOT(Str3, DataList, kNoText),
        DESIGN_SLOT(Str4, DataKeyField, kNoText),
        DESIGN_SLOT(Str5, AutoField, kNoText),
        DESIGN_SLOT(Str6, AutoFieldRegulation, kNoText),
        DESIGN_SLOT(Str7, SumField, kNoText),
        DESIGN_SLOT(Str8, AvgField, kNoText),
        DESIGN_SLOT(Str9, RelationRegulation, kNoText),
        DESIGN_SLOT(Str10, DataShowDlgName, kNoText),
        DESIGN_SLOT(Str11, ParWndID, kNoText),
        DESIGN_SLOT(Str12, RecordCountName, kNoText),
        DESIGN_SLOT(Str13, RecordPageName, kNoText),
        DESIGN_SLOT(Str14, CurPageName, kNoText),
        DESIGN_SLOT(Str15, MastDataName, kNoText),
        DESIGN_SLOT(Str16, CompareField, kNoText),
        DESIGN_SLOT(Str17, TitleField, kNoText),
        DESIGN_SLOT(Str18, CompareRegulation, kNoText),
        DESIGN_SLOT(Str20, BeforeDelTip, QStringLiteral("您真的要删除当前记录吗?")),
        DESIGN_SLOT(Str21, AfterDelSuccessTip, kNoText),
        DESIGN_SLOT(Str22, AfterDelLossTip, QStringLiteral("删除失败")),
        DESIGN_SLOT(Str23, AfterAddSuccessTip, kNoText),
        DESIGN_SLOT(Str24, AfterAddLostTip, QStringLiteral("新增失败")),
        DESIGN_SLOT(Str25, AfterEditSuccessTip, kNoText),
        DESIGN_SLOT(Str26, AfterEditLostTip, QStringLiteral("更新失败")),
        DESIGN_SLOT(Str27, ShowFormat, kNoText),
        DESIGN_SLOT(Str28, AddDlgName, kNoText),
        DESIGN_SLOT(Str31, DataLookDlgName, kNoText),
        DESIGN_SLOT(Str32, FixColOprateString, kNoText),
        DESIGN_SLOT(Str33, MessageQueue, kNoText),
        DESIGN_SLOT(Str34, DblClickMessageQueue, kNoText),
        DESIGN_SLOT(Str35, CountSQLText, kNoText),
        DESIGN_SLOT(Int5, PageRecordCount, 100),
        DESIGN_SLOT(Int6, SecondInt, 0),
        DESIGN_SLOT(Int7, ThirdInt, 0),
        DESIGN_SLOT(Int8, GridType, 0),
        DESIGN_SLOT(Int9, FifthInt, 0),
        DESIGN_SLOT(Int10, DelKeyDelete, 0),
        DESIGN_SLOT(Int11, Hidden, 0),
        DESIGN_SLOT(Int12, ParamSource, 0),
        DESIGN_SLOT(Ext1, ROnly, 0),
        DESIGN_SLOT(Ext2, NoAdd, 0),
        DESIGN_SLOT(Ext3, NoDelete, 0),
        DESIGN_SLOT(Ext4, LevelRelationDealWith, 1),
        DESIGN_SLOT(Ext5, IsLevel, 0),
        DESIGN_SLOT(Ext6, HasTriggers, 0),
        DESIGN_SLOT(Ext7, HasSqlCal, 0),
    });
    // Replaces the maker that kindOf installed, so grids are created through the four-argument
    // constructor. kindOf<CGridCtrl> is still instantiated, so new CGridCtrl without arguments
    // must keep compiling as well.
    k.make = [] { return new CGridCtrl(0, 0, 0, 0); };
    return k;
}

DesignKind pictureKind()
{
    using Control = CPictureCh;
    return kindOf<Control>(CK_PICTURE, "CPictureCh", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Int5, Role, 0),
        DESIGN_SLOT(Ext1, Hidden, 0),
        DESIGN_SLOT(Ext2, KeepAspect, 1),
    });
}

DesignKind oleKind()
{
    using Control = COleContainer;
    return kindOf<Control>(CK_OLE, "COleContainer", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Int5, Role, 0),
        DESIGN_SLOT(Ext1, Hidden, 0),
    });
}

DesignKind radioKind()
{
    using Control = CRadioBtn;
    // A radio button has no role, hidden or save-first slot; only its name, caption, messages and
    // initial check survive a save, together with its font.
    DesignKind k = kindOf<Control>(CK_RADIO, "CRadioBtn", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Str2, m_strCaption, QStringLiteral("单选框")),
        DESIGN_SLOT(Str3, m_strMessages, kNoText),
        DESIGN_SLOT(Int5, m_nInitialCheck, 0),
    });
    withFont<Control>(k);
    return k;
}

DesignKind buttonKind()
{
    using Control = CWBButton;
    // The flag in Str10 is stored as text, with "否" as its default, unlike the integer flags
    // around it. Blob1 shows that a slot is not limited to texts and numbers: bindSlot takes any
    // field type that a QVariant can hold, here a QByteArray.
    DesignKind k = kindOf<Control>(CK_BUTTON, "CWBButton", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Str2, m_strCaption, QStringLiteral("按钮")),
        DESIGN_SLOT(Str3, m_strSql, kNoText),
        DESIGN_SLOT(Str4, m_strParamWindow, kNoText),
        DESIGN_SLOT(Str5, m_strPreChecks, kNoText),
        DESIGN_SLOT(Str6, m_strSuccessTip, kNoText),
        DESIGN_SLOT(Str7, m_strFailureTip, kNoText),
        DESIGN_SLOT(Str8, m_strMessages, kNoText),
        DESIGN_SLOT(Str9, m_strHoverTip, kNoText),
        DESIGN_SLOT(Str10, m_strAsync, QStringLiteral("否")),
        DESIGN_SLOT(Int5, m_nReserved, -1),
        DESIGN_SLOT(Int6, m_nIconPos, 0),
        DESIGN_SLOT(Int7, m_nButtonType, 0),
        DESIGN_SLOT(Int8, m_nHotKey, -1),
        DESIGN_SLOT(Ext1, m_nHidden, 0),
        DESIGN_SLOT(Blob1, m_IconBytes, QByteArray()),
    });
    withFont<Control>(k);
    return k;
}

// The strip's pages are records of their own (kind 14), written by the strip's container.
DesignKind tabStripKind()
{
    using Control = CCoolTabCtrl;
    // With the name as the only slot, loading a strip through LoadDesignSlots restores no pages.
    return kindOf<Control>(CK_TABCTRL, "CCoolTabCtrl", {
        DESIGN_SLOT(Str1, Name, kNoText),
    });
}

DesignKind chartKind()
{
    using Control = CChartView;
    // Int6 and Int10 are skipped, so the integer fields do not run on without gaps. Keep the gaps
    // when adding settings, since closing them would shift the meaning of fields already saved.
    return kindOf<Control>(CK_CHART, "CChartView", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Str2, MastGrid, kNoText),
        DESIGN_SLOT(Str3, SignField, kNoText),
        DESIGN_SLOT(Str4, DataGetField, kNoText),
        DESIGN_SLOT(Str5, ChartCaption, kNoText),
        DESIGN_SLOT(Str6, XCaption, kNoText),
        DESIGN_SLOT(Str7, YCaption, kNoText),
        DESIGN_SLOT(Int5, ChartType, 1),
        DESIGN_SLOT(Int7, LegendMode, 1),
        DESIGN_SLOT(Int8, XAngle, 0),
        DESIGN_SLOT(Int9, Coordinate, 1),
        DESIGN_SLOT(Int11, ChartGetData, 0),
        DESIGN_SLOT(Ext1, Hidden, 0),
    });
}

DesignKind checkListKind()
{
    using Control = CCheckListBoxCh;
    // Has a saveFirst field but no font accessor; the two are independent of each other.
    DesignKind k = kindOf<Control>(CK_CHECKLISTBOX, "CCheckListBoxCh", {
        DESIGN_SLOT(Str1, m_strName, kNoText),
        DESIGN_SLOT(Str2, m_strSource, kNoText),
        DESIGN_SLOT(Int5, m_nOrder, -1),
        DESIGN_SLOT(Int6, ControlRole, 0),
        DESIGN_SLOT(Ext1, m_nHidden, 0),
        DESIGN_SLOT(Ext2, SaveFirst, 0),
    });
    k.saveFirst = &CDlgFile1::Ext2;
    return k;
}

DesignKind treeKind()
{
    using Control = CTreeCtrlCh;
    // Both id field types sit in Int5 and Int6 apart from the field names in Str5 and Str6, so a
    // change to one pair does not touch the other.
    return kindOf<Control>(CK_TREE, "CTreeCtrlCh", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Str2, DataCommand, kNoText),
        DESIGN_SLOT(Str3, DataListName, kNoText),
        DESIGN_SLOT(Str4, RootNodeName, kNoText),
        DESIGN_SLOT(Str5, AutoIDField, kNoText),
        DESIGN_SLOT(Str6, ParentIDField, kNoText),
        DESIGN_SLOT(Str7, NodeNameField, kNoText),
        DESIGN_SLOT(Str8, KeyFields, kNoText),
        DESIGN_SLOT(Str9, AddDlgName, kNoText),
        DESIGN_SLOT(Str10, EditDlgName, kNoText),
        DESIGN_SLOT(Str11, MessageQueue, kNoText),
        DESIGN_SLOT(Str12, AutoField, kNoText),
        DESIGN_SLOT(Str13, AutoFieldRegulation, kNoText),
        DESIGN_SLOT(Int5, AutoIDFieldType, 0),
        DESIGN_SLOT(Int6, ParentIDFieldType, 0),
        DESIGN_SLOT(Ext1, Hidden, 0),
    });
}

DesignKind collectionListKind()
{
    using Control = CSelfListCtrl;
    // Ext1 to Ext3 carry the same three flags as in a grid, but there is no hidden flag among the
    // slots, so a hidden state would not be saved for this kind.
    return kindOf<Control>(CK_LISTCTRL, "CSelfListCtrl", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Str2, ColumnDoc, kNoText),
        DESIGN_SLOT(Str3, MessageQueue, kNoText),
        DESIGN_SLOT(Ext1, ROnly, 0),
        DESIGN_SLOT(Ext2, NoAdd, 0),
        DESIGN_SLOT(Ext3, NoDelete, 0),
    });
}

DesignKind iconViewKind()
{
    using Control = CIconView;
    // The icon size is one text of the form "32*32", while the tile size and spacing are separate
    // integers. The defaults of 70 and 10 matter to a caller that fills a record itself: fields
    // left at 0 would be loaded as 0.
    return kindOf<Control>(CK_ICONVIEW, "CIconView", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Str2, Sql, kNoText),
        DESIGN_SLOT(Str3, IconRules, kNoText),
        DESIGN_SLOT(Str4, MessageQueue, kNoText),
        DESIGN_SLOT(Str5, MenuItems, kNoText),
        DESIGN_SLOT(Str6, BackPicture, kNoText),
        DESIGN_SLOT(Str7, InfoTip, kNoText),
        DESIGN_SLOT(Str8, TitleField, kNoText),
        DESIGN_SLOT(Str9, IconSize, QStringLiteral("32*32")),
        DESIGN_SLOT(Str10, PositionField, kNoText),
        DESIGN_SLOT(Str11, TableName, kNoText),
        DESIGN_SLOT(Str12, KeyFields, kNoText),
        DESIGN_SLOT(Str13, ParamWindow, kNoText),
        DESIGN_SLOT(Str14, DefaultParams, kNoText),
        DESIGN_SLOT(Str15, RecordCountCtrl, kNoText),
        DESIGN_SLOT(Str16, PageCountCtrl, kNoText),
        DESIGN_SLOT(Str17, PageIndexCtrl, kNoText),
        DESIGN_SLOT(Int5, RefreshSeconds, 0),
        DESIGN_SLOT(Int6, TileWidth, 70),
        DESIGN_SLOT(Int7, TileHeight, 70),
        DESIGN_SLOT(Int8, SpaceX, 10),
        DESIGN_SLOT(Int9, SpaceY, 10),
        DESIGN_SLOT(Int10, ParamSource, 0),
        DESIGN_SLOT(Int11, PageSize, 0),
        DESIGN_SLOT(Ext1, Layout, 0),
        DESIGN_SLOT(Ext2, Hidden, 0),
    });
}

// The pick list's role and hidden flag take the slots the kind leaves unused (Int5, Ext1).
DesignKind pickListKind()
{
    using Control = CGridList;
    return kindOf<Control>(CK_GRIDLIST, "CGridList", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Str2, DataSql, kNoText),
        DESIGN_SLOT(Str3, ValueField, kNoText),
        DESIGN_SLOT(Str4, ShowFormat, kNoText),
        DESIGN_SLOT(Int5, Role, 0),
        DESIGN_SLOT(Ext1, Hidden, 0),
    });
}

DesignKind mapKind()
{
    using Control = CDTHtmlView;
    return kindOf<Control>(CK_DITU, "CDTHtmlView", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Str2, ParWndID, kNoText),
        DESIGN_SLOT(Str3, TrackSql, kNoText),
        DESIGN_SLOT(Str4, MarkerSql, kNoText),
        DESIGN_SLOT(Ext1, Hidden, 0),
    });
}

// Ext1 holds the scroll-bar flag; the hidden flag goes to Ext2, which the kind leaves unused.
DesignKind htmlKind()
{
    using Control = CObjectHtml;
    // ScrollBars defaults to 1, so a record whose Ext1 was left at 0 loads with the flag off.
    return kindOf<Control>(CK_OBJECTHTML, "CObjectHtml", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Str2, HtmlFile, kNoText),
        DESIGN_SLOT(Str3, MessageQueue, kNoText),
        DESIGN_SLOT(Ext1, ScrollBars, 1),
        DESIGN_SLOT(Ext2, Hidden, 0),
    });
}

// The hidden flag goes to Ext1, which the kind leaves unused.
DesignKind progressKind()
{
    using Control = CProgress;
    return kindOf<Control>(CK_PROGRESS, "CProgress", {
        DESIGN_SLOT(Str1, Name, kNoText),
        DESIGN_SLOT(Str2, RangeCtrl, kNoText),
        DESIGN_SLOT(Str3, RangeSql, kNoText),
        DESIGN_SLOT(Str4, ProgressCtrl, kNoText),
        DESIGN_SLOT(Str5, TipSql, kNoText),
        DESIGN_SLOT(Str6, TipCtrl, kNoText),
        DESIGN_SLOT(Str7, PageSql, kNoText),
        DESIGN_SLOT(Str8, ItemSql, kNoText),
        DESIGN_SLOT(Str9, SuccessSql, kNoText),
        DESIGN_SLOT(Str10, FailureSql, kNoText),
        DESIGN_SLOT(Str11, FinishSql, kNoText),
        DESIGN_SLOT(Str12, PrepareSql, kNoText),
        DESIGN_SLOT(Str13, SuccessCountCtrl, kNoText),
        DESIGN_SLOT(Str14, FailureCountCtrl, kNoText),
        DESIGN_SLOT(Ext1, Hidden, 0),
    });
}

#undef DESIGN_SLOT

// Built on the first call and constant afterwards. Map entries do not move, so the pointers handed
// out by DesignKindFor stay valid for the rest of the run.
const std::map<int, DesignKind> &designKinds()
{
    static const std::map<int, DesignKind> table = [] {
        std::map<int, DesignKind> kinds;
        // A new factory function takes effect only once it is listed here; until then its kind
        // cannot be loaded or saved. The loop copies each entry because the elements of an
        // initializer list are const and could not be moved from. emplace keeps the first entry of
        // a kind and silently drops a second one, so the kind numbers must differ.
        for (DesignKind k :
             {labelKind(), groupKind(), editKind(), richEditKind(), checkKind(), dropDownKind(),
              dateTimeKind(), gridKind(), pictureKind(), oleKind(), radioKind(), buttonKind(),
              tabStripKind(), chartKind(), checkListKind(), treeKind(), collectionListKind(),
              mapKind(), iconViewKind(), htmlKind(), pickListKind(), progressKind()})
            kinds.emplace(k.kind, std::move(k));
        return kinds;
    }();
    return table;
}

} // namespace

// Null means that no slot list exists for the kind; the callers below treat that as an ordinary
// answer.
const DesignKind *DesignKindFor(int kind)
{
    const auto it = designKinds().find(kind);
    return it == designKinds().end() ? nullptr : &it->second;
}

// The numbers come out ascending, as the map orders them, whatever the order of the factory list.
QList<int> DesignKinds()
{
    QList<int> kinds;
    for (const auto &entry : designKinds())
        kinds.append(entry.first);
    return kinds;
}

// Returns false before touching the control when the kind is unknown or the control is of another
// kind.
bool LoadDesignSlots(const CDlgFile1 &record, QObject *control)
{
    const DesignKind *k = DesignKindFor(record.Kind);
    // The comparison with the control's own kind is what makes the unchecked casts in the slots
    // valid. Without it, an edit record applied to a label would write through members that a
    // label does not have.
    if (!k || GetControlKind(control) != record.Kind)
        return false;
    // Every listed field is copied, defaults included, so a record that was only partly filled
    // overwrites the constructor values. Such a record should first get the defaultValue of each
    // slot it leaves out.
    for (const DesignSlot &slot : k->slotList)
        slot.load(record, control);
    if (k->font)
        CopyTextStyle(record.Font, *k->font(control));
    return true;
}

// The kind is taken from the control, and record.Kind is neither checked nor set. The caller has
// to set it, or a later LoadDesignSlots or SaveFirstOf on this record will look up the wrong
// entry.
bool SaveDesignSlots(const QObject *control, CDlgFile1 &record)
{
    const DesignKind *k = DesignKindFor(GetControlKind(control));
    if (!k)
        return false;
    for (const DesignSlot &slot : k->slotList)
        slot.save(control, record);
    // CopyTextStyle takes the source first, so the arguments are the reverse of those in
    // LoadDesignSlots. The cast is needed because the font accessor takes a mutable object; the
    // font is only read here.
    if (k->font)
        CopyTextStyle(*k->font(const_cast<QObject *>(control)), record.Font);
    return true;
}

// Reads the flag from whichever field the kind keeps it in. An edit record with Ext4 = 1 gives 1;
// a label record with Ext4 = 1 and Ext5 = 0 gives 0, because Ext4 is the label's hidden flag.
// Unknown kinds and kinds without the flag give 0.
int SaveFirstOf(const CDlgFile1 &record)
{
    const DesignKind *k = DesignKindFor(record.Kind);
    return k && k->saveFirst ? record.*(k->saveFirst) : 0;
}
