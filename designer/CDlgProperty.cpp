/*
 * Edits the settings of a designed window in one dialog whose layout depends on the window type.
 * buildControls creates the widgets once, OnInitDialog copies the PanelEngine members into them,
 * and OnOK checks type and name before writing them back. ArrangeForType switches between the
 * layout with a data source and the one for data collection. Leaving a changed data source refills
 * the key and numbering lists through LoadColumns. Triggers take another path: they are saved at
 * once under m_strStoredName, so leaving with 退出 does not undo them.
 */
#include "designer/CDlgProperty.h"

#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/CTriggerDlg.h"
#include "designer/PropertyHelpers.h"
#include "designer/TriggerStore.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "reminders/CMsgTrigger.h"
#include "shell/ChildWindowCombo.h"
#include "shell/ComboUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// These numbers are written to PanelEngine::WindowType and compared with the view's node types, so
// they cannot be renumbered here alone.
enum { TypeOperation = 2, TypeCollection = 3, TypeHidden = 5 };

// The two types that have a data source, keys and triggers. They share one layout and one branch
// in OnOK; -1 for "no type" counts as neither.
bool isDataType(int type)
{
    return type == TypeOperation || type == TypeHidden;
}

// Where a behaviour list sits for a window type: its group, its list and its three buttons, in
// dialog client pixels.
struct ListPlacement {
    QRect group;
    QRect list;
    QRect buttons[3];
};

// Turns left, top, right and bottom into a QRect, whose constructor wants width and height.
// edges(324, 310, 630, 445) becomes 306 wide and 135 high.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// The three lists (field calculations, initial messages, initial calculations) in the lower part
// of the dialog for the types with a data source.
const ListPlacement kDataTypeLists[3] = {
    {edges(324, 310, 630, 445), edges(330, 325, 625, 425),
     {edges(333, 424, 389, 440), edges(449, 424, 505, 440), edges(564, 424, 620, 440)}},
    {edges(11, 331, 317, 442), edges(20, 345, 311, 422),
     {edges(20, 423, 76, 439), edges(134, 423, 190, 439), edges(257, 423, 313, 439)}},
    {edges(11, 440, 317, 549), edges(20, 455, 311, 530),
     {edges(21, 530, 77, 546), edges(138, 530, 194, 546), edges(252, 530, 308, 546)}},
};

// The same three filling the dialog from the top for a data-collection window.
const ListPlacement kCollectionLists[3] = {
    {QRect(14, 35, 616, 245), QRect(20, 50, 595, 200),
     {QRect(20, 255, 56, 20), QRect(289, 255, 56, 20), QRect(559, 255, 56, 20)}},
    {QRect(14, 284, 616, 130), QRect(20, 302, 595, 86),
     {QRect(20, 388, 56, 20), QRect(289, 388, 56, 20), QRect(559, 388, 56, 20)}},
    {QRect(14, 417, 616, 136), QRect(20, 432, 595, 96),
     {QRect(20, 530, 56, 20), QRect(289, 530, 56, 20), QRect(559, 530, 56, 20)}},
};

// Puts a list panel (a sibling above its group box) at its placement: the panel covers its list
// and buttons, which keep their places inside it.
void placeList(QGroupBox *group, BehaviourListPanel *panel, const ListPlacement &at,
               const char *const buttonIds[3])
{
    group->setGeometry(at.group);
    // The panel must enclose the list and its buttons, whose places are then made relative to the
    // panel's corner. For the first data-type list the area starts at (330, 325) and is 295 by
    // 115, so the list lands at (0, 0) and the button at (333, 424) at (3, 99).
    QRect area = at.list;
    for (const QRect &button : at.buttons)
        area |= button;
    panel->setGeometry(area);
    panel->List()->setGeometry(at.list.translated(-area.topLeft()));
    for (int i = 0; i < 3; ++i)
        if (auto *button = panel->findChild<QPushButton *>(QString::fromLatin1(buttonIds[i])))
            button->setGeometry(at.buttons[i].translated(-area.topLeft()));
    panel->raise();
}

// The key fields of a window, at most four.
QStringList storedKeys(const QString &joined)
{
    // Empty parts are kept, so a key stays at its position: "a;;c" gives three entries with an
    // empty second. An empty string gives one empty entry. A fifth key and later ones are cut off
    // because there are four key lists.
    QStringList keys = joined.split(u';');
    if (keys.size() > 4)
        keys = keys.mid(0, 4);
    return keys;
}

} // namespace

// Gives the types a node may take and the one to preselect. A new node (0 or 1) under an operation
// window gets just the collection type, while an operation window under a hidden one gets
// operation, hidden and collection, with operation preselected. An empty list means that no type
// is allowed there, and OnOK then refuses to apply.
WindowTypeChoices WindowTypeChoicesFor(int nodeType, int parentNodeType)
{
    const bool underDataWindow = parentNodeType == TypeOperation || parentNodeType == TypeHidden;
    switch (nodeType) {
    case 0:
    case 1:
        // A node not designed yet: its parent decides.
        if (parentNodeType == 0 || parentNodeType == 1)
            return {{TypeOperation, TypeHidden}, TypeOperation};
        if (underDataWindow)
            return {{TypeCollection}, TypeCollection};
        // Reached by a new node directly under the root (negative parent type) or under a
        // collection window; neither place may hold a new window.
        return {};
    case TypeOperation:
    case TypeHidden: {
        // A window pasted under a data window may become one of its add, edit and parameter
        // windows, which are data-collection windows.
        WindowTypeChoices choices = nodeType == TypeOperation
            ? WindowTypeChoices{{TypeOperation, TypeHidden}, TypeOperation}
            : WindowTypeChoices{{TypeHidden, TypeOperation}, TypeHidden};
        if (underDataWindow)
            choices.types.append(TypeCollection);
        return choices;
    }
    case TypeCollection:
        // With -1 nothing is preselected; OnInitDialog then selects the type by the text of the
        // stored WindowType.
        return {{TypeCollection, TypeHidden}, -1};
    default:
        return {};
    }
}

// The text serves as the combo item and as the search text for the stored type in OnInitDialog. An
// unknown type gives an empty string, for which that search is skipped.
QString WindowTypeText(int type)
{
    switch (type) {
    case TypeOperation:
        return QStringLiteral("数据操作窗口");
    case TypeCollection:
        return QStringLiteral("数据采集窗口");
    case TypeHidden:
        return QStringLiteral("隐藏操作窗口");
    default:
        return QString();
    }
}

QString MissingWindowTypeText(int parentNodeType)
{
    // A negative parent type marks a node directly under the root, where choosing a type is
    // impossible rather than forgotten.
    if (parentNodeType < 0)
        return QStringLiteral("窗口只能建立在模块文件夹之下,不能直接建立在根节点之下");
    return QStringLiteral("窗口类型没有选择");
}

CDlgProperty::CDlgProperty(CDlgView *view, CMyLog *window, QWidget *parent)
    : QDialog(parent), m_pView(view), m_pWindow(window)
{
    setObjectName(QStringLiteral("215"));
    setWindowTitle(QStringLiteral("对话框属性设置"));
    buildControls();
}

void CDlgProperty::buildControls()
{
    // The widgets sit at absolute pixel positions without a layout, so the size is fixed to match
    // the coordinates below and in the placement tables.
    setFixedSize(640, 592);
    auto label = [this](const QString &text, const QRect &at, bool dataOnly = true) {
        auto *l = new QLabel(text, this);
        l->setGeometry(at);
        // Controls entered in m_dataControls are shown and hidden together by ArrangeForType. One
        // that should appear for every type has to pass dataOnly as false.
        if (dataOnly)
            m_dataControls << l;
        return l;
    };
    auto named = [this](QWidget *w, const char *name, const QRect &at, bool dataOnly = true) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(at);
        if (dataOnly)
            m_dataControls << w;
    };
    auto dropList = [&](const char *name, const QRect &at, bool dataOnly = true) {
        auto *combo = new QComboBox(this);
        named(combo, name, at, dataOnly);
        return combo;
    };

    // The row every window type shows.
    label(QStringLiteral("窗口ID"), QRect(8, 10, 40, 20), false);
    m_pWindowId = new QLineEdit(this);
    m_pWindowId->setReadOnly(true);
    named(m_pWindowId, kWindowId, QRect(48, 8, 46, 22), false);
    label(QStringLiteral("对话框名称"), QRect(102, 10, 62, 20), false);
    m_pName = new QLineEdit(this);
    named(m_pName, kWindowName, QRect(164, 8, 118, 22), false);
    label(QStringLiteral("窗口标题"), QRect(290, 10, 50, 20), false);
    m_pCaption = new QLineEdit(this);
    named(m_pCaption, kCaption, QRect(340, 8, 120, 22), false);
    label(QStringLiteral("对话框作为"), QRect(468, 10, 62, 20), false);
    m_pType = dropList(kWindowType, QRect(530, 8, 100, 22), false);

    // Data source, keys and the rest of a window with data (left column).
    label(QStringLiteral("主表数据分配给"), QRect(11, 38, 90, 20));
    m_pMaster = dropList(kMasterTarget, QRect(104, 35, 130, 22));
    // The item's index is what MasterTarget stores, so the order of these two texts must not
    // change.
    m_pMaster->addItems({QStringLiteral("当前子控件"), QStringLiteral("所有子控件")});
    auto *sourceGroup = new QGroupBox(QStringLiteral("数据源"), this);
    sourceGroup->setGeometry(11, 60, 306, 92);
    m_dataControls << sourceGroup;
    m_pSource = new QPlainTextEdit(this);
    named(m_pSource, kDataSource, QRect(18, 77, 292, 70));
    // QPlainTextEdit has no signal for finished editing; eventFilter watches for the loss of focus
    // instead, so that columns are not queried at every keystroke.
    m_pSource->installEventFilter(this);
    label(QStringLiteral("数据源表"), QRect(11, 158, 56, 20));
    m_pTable = new QLineEdit(this);
    named(m_pTable, kDataTable, QRect(70, 155, 247, 22));
    const char *keyLabels[4] = {"第一主键", "第二主键", "第三主键", "第四主键"};
    for (int i = 0; i < 4; ++i) {
        // Places the keys in two columns and two rows: index 0 at (11, 180), 1 at (170, 180), 2 at
        // (11, 204) and 3 at (170, 204). The list begins 57 pixels to the right of its label.
        const int x = i % 2 ? 170 : 11;
        const int y = i < 2 ? 180 : 204;
        label(QString::fromUtf8(keyLabels[i]), QRect(x, y + 2, 56, 20));
        m_pKeys[i] = dropList(kKey[i], QRect(x + 57, y, 90, 22));
    }
    label(QStringLiteral("参数窗口"), QRect(11, 230, 56, 20));
    m_pParamWindow = dropList(kParamWindow, QRect(70, 228, 247, 22));
    auto *rights = new QGroupBox(QStringLiteral("强制权限控制"), this);
    rights->setGeometry(11, 253, 306, 48);
    m_dataControls << rights;
    auto check = [&](const QString &text, const char *name, const QRect &at, bool dataOnly = true) {
        auto *box = new QCheckBox(text, this);
        named(box, name, at, dataOnly);
        return box;
    };
    m_pReadOnly = check(QStringLiteral("只读"), kReadOnly, QRect(18, 272, 66, 22));
    m_pNoAdd = check(QStringLiteral("禁止增加"), kNoAdd, QRect(88, 272, 76, 22));
    m_pNoDelete = check(QStringLiteral("禁止删除"), kNoDelete, QRect(166, 272, 76, 22));
    m_pIsLevel = check(QStringLiteral("数据分级"), kIsLevel, QRect(242, 272, 74, 22));
    m_pViewLock = check(QStringLiteral("视图禁闭"), kViewLock, QRect(11, 306, 80, 22));
    label(QStringLiteral("显示类型:"), QRect(100, 308, 60, 20));
    m_pShowType = dropList(kShowType, QRect(160, 306, 110, 22));
    // As with MasterTarget, ShowType stores the item's index, so the order counts.
    m_pShowType->addItems({QStringLiteral("视图显示"), QStringLiteral("对话框显示")});

    // Numbering, detail binding and triggers (right column).
    label(QStringLiteral("自定义自动编号字段"), QRect(324, 38, 120, 20));
    m_pAutoField = new QComboBox(this);
    m_pAutoField->setEditable(true);
    // A typed text does not become an item, and selectedText reads such a text as empty.
    m_pAutoField->setInsertPolicy(QComboBox::NoInsert);
    named(m_pAutoField, kAutoField, QRect(444, 35, 186, 22));
    m_pAutoRule = new QPlainTextEdit(this);
    named(m_pAutoRule, kAutoRule, QRect(324, 60, 306, 44));
    label(QStringLiteral("从表绑定"), QRect(324, 107, 80, 18));
    m_pDetails = new QListWidget(this);
    named(m_pDetails, kDetailBinding, QRect(324, 125, 306, 56));
    auto *triggerGroup = new QGroupBox(QStringLiteral("触发器"), this);
    triggerGroup->setGeometry(324, 184, 306, 122);
    m_dataControls << triggerGroup;
    m_pTriggers = new QTableWidget(0, 3, this);
    named(m_pTriggers, kTriggerList, QRect(330, 201, 295, 78));
    m_pTriggers->setHorizontalHeaderLabels(
        {QStringLiteral("名称"), QStringLiteral("触发时刻"), QStringLiteral("执行语句")});
    for (int i = 0; i < 3; ++i)
        m_pTriggers->setColumnWidth(i, 80);
    StyleReportList(m_pTriggers);
    m_pTriggers->setWordWrap(false);
    m_pTriggers->verticalHeader()->setDefaultSectionSize(20);
    auto button = [&](const QString &text, const char *name, const QRect &at,
                      void (CDlgProperty::*slot)(), bool dataOnly = true) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        named(b, name, at, dataOnly);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button(QStringLiteral("新增"), kTriggerAdd, QRect(330, 282, 56, 20), &CDlgProperty::OnAddTrigger);
    button(QStringLiteral("编辑"), kTriggerEdit, QRect(449, 282, 56, 20), &CDlgProperty::OnEditTrigger);
    button(QStringLiteral("删除"), kTriggerDelete, QRect(569, 282, 56, 20),
           &CDlgProperty::OnDeleteTrigger);
    m_pMessageRules = button(QStringLiteral("短信触发器"), kMessageRules, QRect(324, 456, 100, 24),
                             &CDlgProperty::OnMessageRules);

    // The three behaviour lists with their groups.
    auto list = [this](BehaviourKind kind, const QString &title, const char *listId,
                       const char *const ids[3], QGroupBox **group) {
        *group = new QGroupBox(title, this);
        auto *panel = new BehaviourListPanel(kind, QString::fromLatin1(listId),
                                             {QString::fromLatin1(ids[0]), QStringLiteral("新增")},
                                             {QString::fromLatin1(ids[1]), QStringLiteral("编辑")},
                                             {QString::fromLatin1(ids[2]), QStringLiteral("删除")},
                                             this);
        // The dialog places the list and its buttons itself.
        delete panel->layout();
        // Connects the panel to its entry editor, which also receives the view being designed.
        AttachEntryEditor(panel, m_pView);
        return panel;
    };
    m_pFieldCalc = list(BehaviourKind::CalcList, QStringLiteral("字段计算"), kFieldCalcList,
                        kFieldCalcButtons, &m_pFieldCalcGroup);
    m_pInitMessages = list(BehaviourKind::MsgQueue, QStringLiteral("初始消息"), kInitMessageList,
                           kInitMessageButtons, &m_pInitMessageGroup);
    m_pInitCalc = list(BehaviourKind::CalcList, QStringLiteral("初始计算"), kInitCalcList,
                       kInitCalcButtons, &m_pInitCalcGroup);

    // Shown for a data-collection window only.
    m_pEnterOk = check(QStringLiteral("EnterOk"), kEnterOk, QRect(14, 562, 90, 22), false);

    auto *apply = new QPushButton(QStringLiteral("应用"), this);
    named(apply, kApply, QRect(450, 560, 80, 24), false);
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &CDlgProperty::OnOK);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setAutoDefault(false);
    named(quit, kQuit, QRect(540, 560, 80, 24), false);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // Until a type is chosen the dialog shows the arrangement of a window with data.
    ArrangeForType(TypeOperation);
    // Connected after the first arrangement. From here on a change of the selected type rearranges
    // the dialog at once.
    connect(m_pType, &QComboBox::currentIndexChanged, this, &CDlgProperty::onTypeSelected);
    // Marks the source as edited; OnDataSourceLeft does nothing while the mark is unset.
    connect(m_pSource, &QPlainTextEdit::textChanged, this, [this] { m_bSourceChanged = true; });
}

int CDlgProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// Loads the dialog from the window's PanelEngine. The order matters: the type and the source text
// must be set before LoadColumns, which reads both, and the column lists must be filled before a
// stored field can be selected in them.
void CDlgProperty::OnInitDialog()
{
    PanelEngine &panel = m_pWindow->Panel();
    // Triggers and text-message rules stay under the saved name until the design is saved.
    m_strStoredName = m_pView->StoredNameOf(panel.WindowName);

    // The types the node may take, arranged for the preselected one.
    const WindowTypeChoices choices = WindowTypeChoicesFor(m_pView->NodeType, m_pView->ParentNodeType);
    {
        // Clearing and refilling would otherwise call onTypeSelected for items that are current
        // just in passing. The arrangement follows once, below.
        const QSignalBlocker blocker(m_pType);
        m_pType->clear();
        for (int type : choices.types)
            m_pType->addItem(WindowTypeText(type), type);
        // indexOf gives -1 when the preselected type is not among the choices, which leaves the
        // list without a selection.
        m_pType->setCurrentIndex(int(choices.types.indexOf(choices.preselected)));
    }
    ArrangeForType(choices.preselected);

    fillParamWindows();

    // Detail grids, in the canvas list's order.
    m_pDetails->clear();
    for (const CtrlEntry &entry : std::as_const(m_pView->ControlList)) {
        auto *grid = qobject_cast<CGridCtrl *>(entry.control.data());
        // Controls that are no grid, and grids of type 0, cannot be bound as detail tables and are
        // not offered.
        if (!grid || grid->GridType == 0)
            continue;
        // Passing the list as parent already appends the item. OnOK rebuilds DetailBinding from
        // these rows, so a stored name without a matching grid drops out when the dialog is
        // applied.
        auto *item = new QListWidgetItem(entry.name, m_pDetails);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    m_pWindowId->setText(QString::number(m_pView->NodeId));
    m_pName->setText(panel.WindowName);
    m_pCaption->setText(m_pWindow->windowTitle());
    const QString typeText = WindowTypeText(panel.WindowType);
    // The stored type takes precedence over the preselected one. Signals are active here, so a
    // change of selection also rearranges the dialog.
    if (!typeText.isEmpty())
        SelectComboString(typeText, m_pType);
    // An index outside the list, for instance 2 with two items, is shown as no selection.
    m_pMaster->setCurrentIndex(panel.MasterTarget >= 0 && panel.MasterTarget < m_pMaster->count()
                                   ? panel.MasterTarget
                                   : -1);
    {
        // Loading the stored text is no edit by the user, so textChanged must not set the mark.
        const QSignalBlocker blocker(m_pSource);
        m_pSource->setPlainText(panel.DataSql);
    }
    m_pTable->setText(panel.DataTable);
    // Needs the type and source set above. It returns early for a collection window, whose key
    // lists are not shown.
    LoadColumns();
    if (!panel.ParamWindow.isEmpty())
        SelectComboString(panel.ParamWindow, m_pParamWindow);
    if (!panel.AutoField.isEmpty())
        SelectComboString(panel.AutoField, m_pAutoField);
    m_pAutoRule->setPlainText(panel.AutoRule);
    // Skipping empty parts makes an empty binding match no row. The names are compared whole and
    // with case.
    const QStringList details = panel.DetailBinding.split(u';', Qt::SkipEmptyParts);
    for (int i = 0; i < m_pDetails->count(); ++i)
        if (details.contains(m_pDetails->item(i)->text()))
            m_pDetails->item(i)->setCheckState(Qt::Checked);
    m_pReadOnly->setChecked(panel.ForcedReadOnly != 0);
    m_pNoAdd->setChecked(panel.ForcedNoAdd != 0);
    m_pNoDelete->setChecked(panel.ForcedNoDelete != 0);
    m_pIsLevel->setChecked(panel.Ext4Value != 0);
    m_pEnterOk->setChecked(panel.EnterOk != 0);
    m_pViewLock->setChecked(panel.ViewLock != 0);
    m_pShowType->setCurrentIndex(panel.ShowType >= 0 && panel.ShowType < m_pShowType->count()
                                     ? panel.ShowType
                                     : -1);

    m_pFieldCalc->Load(panel.FieldCalculations);
    m_pInitMessages->Load(panel.InitialMessages);
    m_pInitCalc->Load(panel.InitialCalculations);

    // Triggers are looked up by node id and saved name, not by the name in the input field.
    LoadControlTriggers(m_pTriggers, QString::number(m_pView->NodeId), m_strStoredName);
    // Comes last, so that just the edits made from here on cause the columns to be reloaded.
    m_bSourceChanged = false;
}

// Hands the type held in the item's data to ArrangeForType; without a selection it passes -1,
// which leaves the layout as it is.
void CDlgProperty::onTypeSelected()
{
    const int index = m_pType->currentIndex();
    ArrangeForType(index < 0 ? -1 : m_pType->itemData(index).toInt());
}

// Sets the layout for a type. For a value that is neither a data nor a collection type nothing is
// touched, so the last arrangement stays, which at the start is that of an operation window.
void CDlgProperty::ArrangeForType(int type)
{
    const ListPlacement *placements = nullptr;
    if (isDataType(type))
        placements = kDataTypeLists;
    else if (type == TypeCollection)
        placements = kCollectionLists;
    if (!placements)
        return;
    // The three behaviour lists are not in m_dataControls: both layouts show them, just at other
    // places.
    for (QWidget *control : std::as_const(m_dataControls))
        control->setVisible(isDataType(type));
    m_pEnterOk->setVisible(type == TypeCollection);
    placeList(m_pFieldCalcGroup, m_pFieldCalc, placements[0], kFieldCalcButtons);
    placeList(m_pInitMessageGroup, m_pInitMessages, placements[1], kInitMessageButtons);
    placeList(m_pInitCalcGroup, m_pInitCalc, placements[2], kInitCalcButtons);
    update();
}

// Returns the chosen type, or -1 after telling the user that none is chosen. Because of that
// message it is not a plain getter: a caller that must stay silent has to test the index itself,
// as onTypeSelected does.
int CDlgProperty::SelectedType()
{
    const int index = m_pType->currentIndex();
    if (index < 0) {
        platform::prompt().messageBox(this, MissingWindowTypeText(m_pView->ParentNodeType),
                                      QStringLiteral("警告"), platform::MB_OK);
        return -1;
    }
    return m_pType->itemData(index).toInt();
}

// Refills the four key lists and the numbering list with the column names of the source statement,
// then selects the stored fields again. The selections come from the PanelEngine and not from what
// the lists showed before, so choices not yet applied are replaced.
void CDlgProperty::LoadColumns()
{
    const int type = SelectedType();
    // Also ends the method for -1, leaving the lists unchanged.
    if (!isDataType(type))
        return;
    const PanelEngine &panel = m_pWindow->Panel();
    const QStringList keys = storedKeys(panel.KeyFields);
    QStringList columns;
    const QString source = m_pSource->toPlainText();
    // An empty source is not queried; the lists then offer nothing but the blank item.
    if (!source.isEmpty() && !QueryStatementColumnNames(source, &columns, 0)) {
        // The columns are unknown: the stored keys and numbering field stay on offer, so that
        // "应用" does not store them empty.
        columns.clear();
        for (const QString &name : keys + QStringList{panel.AutoField})
            if (!name.isEmpty() && !columns.contains(name))
                columns << name;
    }
    for (QComboBox *list : {m_pKeys[0], m_pKeys[1], m_pKeys[2], m_pKeys[3], m_pAutoField}) {
        list->clear();
        // The blank first item lets the user leave a key or the numbering field unset.
        list->addItem(QString());
        list->addItems(columns);
    }
    // storedKeys returns at most four entries, which keeps the index within m_pKeys.
    for (int i = 0; i < keys.size(); ++i)
        SelectComboString(keys[i], m_pKeys[i]);
    SelectComboString(panel.AutoField, m_pAutoField);
}

void CDlgProperty::fillParamWindows()
{
    FillChildWindowCombo(m_pParamWindow, m_pView->NodeId);
    // Starts without a selection; OnInitDialog selects the stored window afterwards, if there is
    // one.
    m_pParamWindow->setCurrentIndex(-1);
}

bool CDlgProperty::eventFilter(QObject *watched, QEvent *event)
{
    // A box shown while the columns load must not start another load.
    if (watched == m_pSource && event->type() == QEvent::FocusOut && !m_bLeaving) {
        m_bLeaving = true;
        OnDataSourceLeft();
        m_bLeaving = false;
    }
    // The event is passed on, so the text box still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void CDlgProperty::OnDataSourceLeft()
{
    // Passing through the box without an edit costs no query.
    if (!m_bSourceChanged)
        return;
    if (!isDataType(SelectedType()))
        return;
    LoadColumns();
    fillParamWindows();
}

// Gives the text of a combo's choice, or an empty string for none. In an editable list the typed
// text must match an item exactly and with case: with the item "code", typing "Code" yields an
// empty string.
QString CDlgProperty::selectedText(QComboBox *combo) const
{
    if (combo->isEditable()) {
        // A typed text counts only when it is one of the items.
        const int index = combo->findText(combo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        return index >= 0 ? combo->itemText(index) : QString();
    }
    return combo->currentIndex() >= 0 ? combo->currentText() : QString();
}

// Joins the chosen keys with semicolons and stops at the first gap or repetition, dropping what
// follows. "a", "b", "a", "c" gives "a;b", and "a", blank, "c" gives "a".
QString CDlgProperty::JoinedKeys() const
{
    QStringList taken;
    for (QComboBox *list : m_pKeys) {
        const QString key = selectedText(list);
        // A key is taken only after the one before it was, and never twice.
        if (key.isEmpty() || taken.contains(key))
            break;
        taken << key;
    }
    return taken.join(u';');
}

// Writes the inputs to the PanelEngine. Type and name are checked before the first write, so a
// refused 应用 leaves the window unchanged and the dialog open.
void CDlgProperty::OnOK()
{
    if (m_pType->currentIndex() < 0) {
        // Under the root no type can be chosen: the box says why.
        platform::prompt().messageBox(this,
                                      m_pType->count() == 0 && m_pView->ParentNodeType < 0
                                          ? MissingWindowTypeText(m_pView->ParentNodeType)
                                          : QStringLiteral("对话框类型不能为空"),
                                      QString(), platform::MB_OK);
        return;
    }
    const QString name = m_pName->text();
    if (name.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("控件名称不能为空"), QString(),
                                      platform::MB_OK);
        return;
    }
    const int type = m_pType->itemData(m_pType->currentIndex()).toInt();
    PanelEngine &panel = m_pWindow->Panel();
    // The branch writes the members that belong to the type. A window with data keeps its EnterOk
    // value, and a collection window keeps MasterTarget, ViewLock and ShowType, because the other
    // branch does not touch them.
    if (isDataType(type)) {
        panel.KeyFields = JoinedKeys();
        panel.ParamWindow = selectedText(m_pParamWindow);
        panel.AutoField = selectedText(m_pAutoField);
        // Without a selection this stores -1, which OnInitDialog shows as no selection again.
        panel.MasterTarget = m_pMaster->currentIndex();
        panel.DataSql = m_pSource->toPlainText();
        panel.DataTable = m_pTable->text();
        panel.AutoRule = m_pAutoRule->toPlainText();
        QStringList details;
        for (int i = 0; i < m_pDetails->count(); ++i)
            if (m_pDetails->item(i)->checkState() == Qt::Checked)
                details << m_pDetails->item(i)->text();
        panel.DetailBinding = details.join(u';');
        panel.ForcedReadOnly = m_pReadOnly->isChecked() ? 1 : 0;
        panel.ForcedNoAdd = m_pNoAdd->isChecked() ? 1 : 0;
        panel.ForcedNoDelete = m_pNoDelete->isChecked() ? 1 : 0;
        panel.Ext4Value = m_pIsLevel->isChecked() ? 1 : 0;
        panel.ViewLock = m_pViewLock->isChecked() ? 1 : 0;
        panel.ShowType = m_pShowType->currentIndex();
    } else if (type == TypeCollection) {
        // A data-collection window has no data source of its own.
        for (QString *text : {&panel.DataSql, &panel.DataTable, &panel.KeyFields, &panel.ParamWindow,
                              &panel.AutoField, &panel.AutoRule, &panel.DetailBinding})
            text->clear();
        // The restrictions and the level flag go with the data source, so values from an earlier
        // data type do not stay behind after a change of type.
        panel.ForcedReadOnly = panel.ForcedNoAdd = panel.ForcedNoDelete = panel.Ext4Value = 0;
        panel.EnterOk = m_pEnterOk->isChecked() ? 1 : 0;
    }
    panel.WindowType = type;
    // The window's triggers and text-message rules follow the new name at the next save.
    if (name != panel.WindowName)
        m_pView->NoteControlRenamed(panel.WindowName, name);
    // Overwritten after the comparison above, which needs the old name to report the renaming.
    panel.WindowName = name;
    // The caption is held twice. The dialog reads it back from the window's title, so both have to
    // be set together.
    panel.Caption = m_pCaption->text();
    m_pWindow->setWindowTitle(panel.Caption);
    // Written for both kinds of window, since both layouts show the three lists.
    panel.FieldCalculations = m_pFieldCalc->Text();
    panel.InitialMessages = m_pInitMessages->Text();
    panel.InitialCalculations = m_pInitCalc->Text();
    accept();
}

// Gives the current row of the trigger table, or -1 when there is none, as in an empty table;
// editing and deleting then do nothing.
int CDlgProperty::markedTriggerRow() const
{
    const int row = m_pTriggers->currentRow();
    return row >= 0 && row < m_pTriggers->rowCount() ? row : -1;
}

// Records a change to the triggers. hasTriggers is 1 or 0 to set the window's flag; a negative
// value leaves the flag as it is.
void CDlgProperty::triggersChanged(int hasTriggers)
{
    if (hasTriggers >= 0)
        m_pWindow->Panel().HasTriggers = hasTriggers;
    // The trigger table changed at once and the flag is part of the design: "退出" undoes
    // neither, so the design has to be saved again.
    m_pView->Modified = 1;
}

void CDlgProperty::OnAddTrigger()
{
    if (m_strStoredName.isEmpty()) {
        // Triggers belong to the window's stored name: without one the entry would be lost.
        platform::prompt().messageBox(this,
                                      QStringLiteral("对话框尚未命名,请先输入对话框名称并应用后再设置触发器"),
                                      QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    CTriggerDlg editor(this);
    if (!editor.DoModal())
        return;
    const QString moment = QString::number(editor.Moment);
    // The first argument picks the action: 1 adds, 2 changes and 0 removes. The list is updated
    // only when the call returns 1, so a failed save leaves the shown rows as they were.
    if (SaveTriggerItem(1, QString::number(m_pView->NodeId), m_strStoredName, editor.Name, moment,
                        editor.Statement)
        != 1)
        return;
    const int row = m_pTriggers->rowCount();
    m_pTriggers->insertRow(row);
    const QString cells[3] = {editor.Name, moment, editor.Statement};
    // The table takes ownership of the items; they must not be deleted here.
    for (int i = 0; i < 3; ++i)
        m_pTriggers->setItem(row, i, new QTableWidgetItem(cells[i]));
    triggersChanged(1);
}

void CDlgProperty::OnEditTrigger()
{
    const int row = markedTriggerRow();
    if (row < 0)
        return;
    auto cell = [this, row](int column) {
        const QTableWidgetItem *item = m_pTriggers->item(row, column);
        // A cell without an item yields null and is read as empty text.
        return item ? item->text() : QString();
    };
    CTriggerDlg editor(this);
    editor.Name = cell(0);
    // The table holds the moment as text, while the editor works with a number; it is turned back
    // into text before saving.
    editor.Moment = LeadingInt(cell(1));
    editor.Statement = cell(2);
    editor.NameLocked = true;
    if (!editor.DoModal())
        return;
    const QString moment = QString::number(editor.Moment);
    if (SaveTriggerItem(2, QString::number(m_pView->NodeId), m_strStoredName, editor.Name, moment,
                        editor.Statement)
        != 1)
        return;
    const QString cells[3] = {editor.Name, moment, editor.Statement};
    for (int i = 0; i < 3; ++i)
        m_pTriggers->setItem(row, i, new QTableWidgetItem(cells[i]));
    // The row existed before, so the flag needs no change; the design is still marked as modified.
    triggersChanged(-1);
}

void CDlgProperty::OnDeleteTrigger()
{
    const int row = markedTriggerRow();
    if (row < 0)
        return;
    const QTableWidgetItem *moment = m_pTriggers->item(row, 1);
    // A removal passes the row's moment along with node id and stored name; the trigger's name and
    // statement stay empty.
    if (SaveTriggerItem(0, QString::number(m_pView->NodeId), m_strStoredName, QString(),
                        moment ? moment->text() : QString(), QString())
        != 1)
        return;
    m_pTriggers->removeRow(row);
    // The flag is cleared when the last row goes. Going from three rows to two passes -1 and
    // leaves it set.
    triggersChanged(m_pTriggers->rowCount() == 0 ? 0 : -1);
}

void CDlgProperty::OnMessageRules()
{
    // The table and statement as the dialog shows them now.
    EditMessageRules(this, m_pView->NodeId, m_strStoredName, m_pTable->text().trimmed(),
                     m_pSource->toPlainText());
}

// The property command's entry. It returns false without opening a dialog when the control is no
// CMyLog or the view is null, so the other methods can use m_pWindow and m_pView without testing
// them. Otherwise the result is true when the dialog was closed with 应用.
bool CDlgProperty::Run(QWidget *control, CDlgView *view)
{
    auto *window = qobject_cast<CMyLog *>(control);
    if (!window || !view)
        return false;
    CDlgProperty dialog(view, window, view);
    return dialog.DoModal() == 1;
}
