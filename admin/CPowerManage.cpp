/*
 * Edits departments, their users and a department's rights on the modules, sending changes to the
 * service through AdminRequest. The constructor builds the widgets and connections; OnInitDialog
 * then loads modules, departments and panel names. Choosing a department runs ShowGroup, which
 * offers to save the previous one and loads the new one's options, rights and users; choosing a
 * module shows its entry in Rights. Options and rights change in memory under four change flags
 * until SaveChanges sends them, while department and user commands go out at once. m_bFilling and
 * m_bRenaming keep the code's own tree changes from being taken for the user's.
 */
#include "admin/CPowerManage.h"

#include "admin/AdminRequests.h"
#include "admin/CAdvancedPowerFrm.h"
#include "admin/CGroupConvert.h"
#include "admin/CPassWordModify.h"
#include "admin/CUserModify.h"
#include "controls/COwnerButton.h"
#include "controls/CTreeCtr.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "platform/Prompt.h"
#include "shell/ResourceIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The image list's icons by index: folders and the root (0, 1 selected), NodeType 2, 3, 4, and
// departments.
QIcon managerImage(int index)
{
    // An index outside 0 to 5 gives an empty icon. A module of NodeType 2, for example, takes
    // ids[2], which is resource 295.
    static const int ids[] = {280, 281, 295, 282, 293, 370};
    return index >= 0 && index < 6 ? ResourceIcon(ids[index]) : QIcon();
}

// These ids are attached to the menu actions as data; the work itself is started by the slots
// connected to the same actions.
constexpr int kAddGroupCommand = 32861;
constexpr int kDeleteGroupCommand = 33279;

const char16_t *const kGroupTreeTooltip =
    u"1.用户部门划分:就是按树形结构来规划部门之间的等级。管理员级用户可以在此为某个部门创建下级部门、修改下级部门名称、删除部门。"
    u"\r\n2.新建部门:在用户部门划分下面的树形图中选中某个部门(或用户组),比如管理员部门，然后点鼠标右键，在弹出的菜单中点增加下组部门，即可在此部门下新建一个部门，展开管理员部门左边的+号，即可看到新建的部门"
    u"\r\n3.修改部门名称：选中一个部门，再点一下鼠标左键，此部门的名称将会变成可编辑状态，输入新部门名称，然后，用鼠标左键点其他作意地方，此名称就会被保存并退出编辑状态"
    u"\r\n3.删除部门:选中一个部门，点鼠标右键，在弹出的菜单中点删除选中部门，此部门及其下级部门将会全部被删除并不可恢复。慎用！";

// One button of the window: its id becomes the object name by which the code finds it again, the
// rectangle is in dialog units, and action false gives a flat button that serves as a caption with
// a tooltip.
struct ManagerButton {
    int id;
    const char16_t *text;
    int x, y, w, h;
    bool action;
    const char16_t *tip;
};

// The constructor looks up buttons by these ids when it connects the handlers and uses the result
// unchecked, so an id removed here must lose its handler and its enableGroupBoxes entry too.
const ManagerButton kManagerButtons[] = {
    {1, u"保存", 189, 258, 50, 14, true, u"将当前对权限的修改保存到数据库中，修改后的权限将会在客户端重新登陆后生效"},
    {2, u"退出", 371, 257, 50, 14, true, u"退出权限管理"},
    {3, u"权限初始化", 280, 257, 50, 14, true, u"权限初始化就是将当前系统中的所有用户及部门全部删除，然后重建一个管理员组，并在管理员组下创建一个管理员用户，密码默认为619。管理员组中的用户在系统中是最高权限"},
    {1001, u"增加用户", 11, 258, 34, 12, true, u"为当前用户组或部门增加用户，新增加的用户密码默认是619"},
    {1004, u"删除用户", 45, 258, 34, 12, true, u"删除上表中选择的用户"},
    {1005, u"设置密码", 79, 258, 34, 12, true, u"为上表中选中的用户设置密码"},
    {1006, u"更改名称", 113, 258, 34, 12, true, u"为上表中选中的用户修改名称"},
    {1008, u"调换部门", 147, 258, 34, 12, true, u"把上表中选中的用户调换到其他用户组或部门中"},
    {1003, u"自动事务...", 345, 38, 69, 12, true, u"自动事务就是通常所说的提醒功能。如果系统中设计了提醒功能，那么，在使用时，您必须在此为相关的用户组或部门作一下分配，目的就是让需要接收提醒的人收到合适的提醒。没有被分配到事务的用户组或部门不会收到提醒"},
    {1007, u"高级设置", 363, 232, 45, 13, true, u"高级设置是设置左边功能模块树图中选定的模块内的某些控件的具体权限，可指定某些部门在打开此模块时，显示或隐藏某些控件"},
    {1009, u"用户部门划分", 7, 1, 62, 17, false, kGroupTreeTooltip},
    {1023, u"当前部门所有用户", 7, 172, 83, 11, false, u"当你选中一个部门时，当前部门用户下面的表格中将显示此部门中的所有用户，你可以选中其中一个用户进行操作，比如增加用户、删除户、修改密码、更改用户名称等"},
    {1011, u"用户部门权限分配", 189, 1, 84, 17, false, u"当您在用户部门划分中选中一个部门后，此部门的所有权限将会显示在用户部门权限分配中。当前部门名称显示当前被选中的部门名称，管理员级权限显示此部门是不是具有管理员级权限的部门(管理员级权限可以为其他用户修改密码，可以为其他用户分配权限。而不是管理员组的用户将不能进行此操作)。显示面板名称即此部门的用户登陆时，以哪一个界面显示给此用户(一个系统可有多个界面，面板名称为空时，默认为第一个界面)。自动事务按钮是对系统内的提醒功能进行分配，只有被分配到提醒功能的部门才能接到此提醒。"},
    {1012, u"功能权限分配", 195, 51, 68, 15, false, u"显示一个部门在当前系统中每个模块被分配了什么样的权限，比如您选中了一个部门，然后点功能权限分配下面树形功能图中的某个模块，右边就显示此部门用户在操作此模块时的权限。模块可见就是此部门用户能不能打开此模块，内容只读就是此部门用户能不能修改此模块内容，禁止增加就是此部门用户能不能在此模块增加内容，禁止删除就是此部门用户在此模块能不能删除内容。高级设置是对此模块界面上的某些控件进行权限管理，比如管理此模块界面上的某些功能是显示还是隐藏等等,是更细化的权限管理"},
    {1029, u"管理员级权限", 354, 19, 60, 14, false, u"管理员级权限是系统中的最高权限,拥有此权限的部门中的用户可以为其他用户修改密码,分配权限。无此权限的用户在打开权限管理时，只能修改自己的密码，不能修改其他人的密码或分配权限"},
    {1030, u"显示面板名称:", 196, 38, 59, 12, false, u"如果当前系统中有多个导航面板(右边的下拉选项中有多个)，你可以为不同部门设置显示不同的导航面板，这样，不同部门用户登陆时，所看到的导航界面是不一样的"},
    {1013, u"模块可见", 372, 71, 40, 12, false, u"选中此功能,可使当前部门中的用户可以打开左边功能权限树形图中选中的模块。不选此功能,当前部门中的用户无法打开当前模块。"
     u"模块只有在其上各级文件夹都可见时才能打开,所以选中此功能时,其上各级文件夹也一并设为可见"},
    {1014, u"内容只读", 372, 104, 40, 12, false, u"选中此功能,可使当前部门中的用户不能修改当前模块中的内容。不选此功能,则当前部门中的用户可修改当前模块的内容"},
    {1015, u"禁止增加", 372, 138, 40, 12, false, u"选中此功能,当前部门中的用户不能在当前模块中增加内容。不选此功能,则当前部门用户可在当前模块中增加内容"},
    {1021, u"禁止删除", 372, 172, 40, 12, false, u"选中此功能,当前部门用户不能删除当前模块中的内容。不选此功能,则当前部门用户可删除当前模块中的内容"},
};

// The label buttons of the four right boxes, in the boxes' order (1017 to 1020).
const int kRightLabelButtons[4] = {1013, 1014, 1015, 1021};

// A column missing from the row, or text that is not a number, reads as 0. Hash keys are
// case-sensitive, so callers pass the column names in upper case although the queries spell them
// in mixed case.
int rowInt(const QHash<QString, QString> &row, const char *name)
{
    return row.value(QString::fromLatin1(name)).toInt();
}

QString rowText(const QHash<QString, QString> &row, const char *name)
{
    return row.value(QString::fromLatin1(name));
}

// Callers go on just for IDYES, so any other result leaves things as they are.
int askUser(QWidget *owner, const QString &question, const QString &caption)
{
    return platform::prompt().messageBox(owner, question, caption, platform::MB_YESNO);
}

void notifyUser(QWidget *owner, const QString &message, const QString &caption = QString())
{
    platform::prompt().messageBox(owner, message, caption, platform::MB_OK);
}

} // namespace

CPowerManage::CPowerManage(Editors editors, QWidget *parent)
    : QDialog(parent), m_editors(std::move(editors))
{
    setObjectName(QStringLiteral("337"));
    setWindowTitle(QStringLiteral("权限管理"));
    setFixedSize(DialogUnits(0, 0, 428, 278).size());

    // The frames are created first, because later sibling widgets are stacked above earlier ones
    // and the controls must lie on top of them.
    for (const QRect &frame : {DialogUnits(189, 7, 232, 250), DialogUnits(195, 55, 219, 196),
                               DialogUnits(7, 174, 178, 98)}) {
        auto *box = new QGroupBox(this);
        box->setGeometry(frame);
    }
    m_pGroupTree = new CTreeCtr(this);
    m_pGroupTree->setObjectName(QStringLiteral("1069"));
    m_pGroupTree->setGeometry(DialogUnits(7, 18, 177, 154));
    // Clicking a department that is already selected, or pressing the edit key, opens its label
    // for renaming; the finished edit arrives through itemChanged.
    m_pGroupTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_pUsers = new QTreeWidget(this);
    m_pUsers->setObjectName(QStringLiteral("1000"));
    m_pUsers->setGeometry(DialogUnits(11, 184, 171, 73));
    m_pGroupName = new QLineEdit(this);
    m_pGroupName->setObjectName(QStringLiteral("1010"));
    m_pGroupName->setGeometry(DialogUnits(257, 20, 85, 14));
    m_pGroupName->setEnabled(false);
    m_pMayDesign = new QCheckBox(this);
    m_pMayDesign->setObjectName(QStringLiteral("1016"));
    m_pMayDesign->setGeometry(DialogUnits(345, 22, 11, 10));
    m_pPanels = new QComboBox(this);
    m_pPanels->setObjectName(QStringLiteral("1002"));
    m_pPanels->setGeometry(DialogUnits(257, 38, 85, 14));
    m_pModuleTree = new CTreeCtr(this);
    m_pModuleTree->setObjectName(QStringLiteral("1070"));
    m_pModuleTree->setGeometry(DialogUnits(202, 66, 160, 152));
    m_pModuleTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int rightY[4] = {73, 107, 141, 175};
    for (int i = 0; i < 4; ++i) {
        m_pRights[i] = new QCheckBox(this);
        m_pRights[i]->setObjectName(QString::number(1017 + i));
        m_pRights[i]->setGeometry(DialogUnits(364, rightY[i], 11, 10));
        // clicked is not emitted by setChecked, so filling the boxes from code does not mark the
        // rights as changed. The index i, 0 to 3, stands for visible, read-only, no adding and no
        // deleting, as in OnRightCheck.
        connect(m_pRights[i], &QCheckBox::clicked, this, [this, i] { OnRightCheck(i); });
    }
    auto *label = new QLabel(QStringLiteral("当前部门名称:"), this);
    label->setGeometry(DialogUnits(196, 23, 59, 8));
    // Where the ticks are set: what a module needs besides its own tick.
    auto *hint = new QLabel(QStringLiteral("提示:勾选“模块可见”时其上各级文件夹一并勾选;"
                                           "文件夹不可见时,其中的模块打不开"),
                            this);
    hint->setObjectName(QStringLiteral("FolderHint"));
    hint->setWordWrap(true);
    hint->setGeometry(DialogUnits(202, 220, 158, 28));

    for (const ManagerButton &entry : kManagerButtons) {
        COwnerButton *button = addButton(entry.id, QString::fromUtf16(entry.text),
                                         DialogUnits(entry.x, entry.y, entry.w, entry.h), entry.action);
        button->SetTooltipText(QString::fromUtf16(entry.tip));
        if (entry.id == 1009 || entry.id == 1023 || entry.id == 1011 || entry.id == 1012)
            button->SetIcon(ResourcePixmap(434, 16).toImage());
    }
    // Finds the button by the object name that addButton gave it, so this can run only after the
    // loop over kManagerButtons.
    const auto clicked = [this](int id, auto handler) {
        connect(findChild<QPushButton *>(QString::number(id)), &QPushButton::clicked, this, handler);
    };
    clicked(1, [this] { OnSaveButton(); });
    clicked(2, [this] { OnExitButton(); });
    clicked(3, [this] { OnResetRights(); });
    clicked(1001, [this] { OnAddUser(); });
    clicked(1004, [this] { OnDeleteUser(); });
    clicked(1005, [this] { OnSetPassword(); });
    clicked(1006, [this] { OnRenameUser(); });
    clicked(1008, [this] { OnMoveUser(); });
    clicked(1003, [this] { OnAutoTransactions(); });
    clicked(1007, [this] { OnAdvancedRights(); });
    // The caption acts as a larger click area for its check box. toggle does not emit clicked, so
    // the change flag has to be set here by hand, and a disabled box must be left alone because
    // toggle would still change it.
    clicked(1029, [this] {
        if (!m_pMayDesign->isEnabled())
            return;
        m_pMayDesign->toggle();
        OptionsChanged = 1;
    });
    // Same idea for the four rights: box i is toggled and OnRightCheck is called directly, since
    // the box's own clicked signal does not fire.
    for (int i = 0; i < 4; ++i)
        clicked(kRightLabelButtons[i], [this, i] {
            if (!m_pRights[i]->isEnabled())
                return;
            m_pRights[i]->toggle();
            OnRightCheck(i);
        });
    connect(m_pMayDesign, &QCheckBox::clicked, this, [this] { OptionsChanged = 1; });
    // activated reports a choice by the user, not setCurrentIndex, so showing a department's panel
    // does not count as a change.
    connect(m_pPanels, &QComboBox::activated, this, [this] { PanelChanged = 1; });

    m_pGroupMenu = new QMenu(this);
    m_pGroupMenu->setObjectName(QStringLiteral("325"));
    m_pGroupMenu->addAction(QStringLiteral("增加下级部门"), this, &CPowerManage::OnAddGroup)->setData(kAddGroupCommand);
    m_pGroupMenu->addAction(QStringLiteral("删除选中部门"), this, &CPowerManage::OnDeleteGroup)->setData(kDeleteGroupCommand);

    // Selection changes made while the tree is being filled are ignored; otherwise ShowGroup could
    // run on half-built lists.
    connect(m_pGroupTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
                if (!m_bFilling)
                    ShowGroup(current);
            });
    // itemChanged fires for text, icon, data and flags alike, so without the two guards building
    // an item or restoring its text would be taken for a rename by the user.
    connect(m_pGroupTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (!m_bFilling && !m_bRenaming)
            OnGroupEndLabelEdit(item, item->text(0));
    });
    connect(m_pModuleTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
                if (!m_bFilling)
                    OnModuleSelChanging(current);
            });
}

COwnerButton *CPowerManage::addButton(int id, const QString &caption, const QRect &rect, bool action)
{
    auto *button = new COwnerButton(this);
    button->setObjectName(QString::number(id));
    button->setText(caption);
    button->setGeometry(rect);
    button->SetFlat(!action);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // whichever has the focus. Just the save button, id 1, is made the default.
    button->setAutoDefault(false);
    if (id == 1)
        button->setDefault(true);
    return button;
}

int CPowerManage::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CPowerManage::OnInitDialog()
{
    m_pUsers->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("用户名")});
    m_pUsers->setRootIsDecorated(false);
    m_pUsers->setAllColumnsShowFocus(true);
    m_pUsers->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(247,247,255); color: rgb(0,0,255); }"));
    m_pUsers->setColumnWidth(0, 80);
    m_pUsers->setColumnWidth(1, 150);
    // Dragging is switched off in both trees, as the position of an item mirrors codes and ids
    // that a drop would not change in the database.
    m_pGroupTree->m_nDragEnabled = 0;
    m_pModuleTree->m_nDragEnabled = 0;
    LoadModules();
    LoadGroups();
    LoadPanelNames();
    // The button that resets everything is shown just to a user whose g_strParentLevel is 0.
    findChild<QPushButton *>(QStringLiteral("3"))->setVisible(g_strParentLevel == QLatin1String("0"));
    // No department is selected yet, so the view starts empty with m_nShownGroup at -1, and the
    // controls that act on a department start disabled.
    clearGroupView();
    enableGroupBoxes(false);
}

// Swallows Enter unless the save button itself has the focus, so that finishing a department name
// does not save and close the window. Other keys, Escape among them, get the usual dialog
// handling.
void CPowerManage::keyPressEvent(QKeyEvent *event)
{
    // Enter ends a label edit in the focused control instead of pressing the default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && focusWidget() != findChild<QPushButton *>(QStringLiteral("1"))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPowerManage::OnSaveButton()
{
    SaveChanges();
    // Set before accept, because accept ends in done, which would otherwise call SaveChanges a
    // second time; after a "no" the change flags are still set and the same question would come up
    // again.
    m_bLeaving = true;
    accept();
}

void CPowerManage::OnExitButton()
{
    // Leaving by this button asks the same question as saving does; the two differ in the dialog
    // result.
    SaveChanges();
    m_bLeaving = true;
    reject();
}

void CPowerManage::done(int result)
{
    // Escape and the window's close box leave like "退出".
    if (!m_bLeaving)
        SaveChanges();
    // Set for a direct call too, so that once the window is leaving, a repeated call does not ask
    // about saving again.
    m_bLeaving = true;
    QDialog::done(result);
}

// ---- departments ----

void CPowerManage::LoadGroups()
{
    // From here to the end of the method selection and item signals are ignored, so rebuilding the
    // tree neither shows a department nor starts a rename.
    m_bFilling = true;
    m_pGroupTree->clear();
    m_pGroupTree->m_pMenu = m_pGroupMenu;
    auto *root = new QTreeWidgetItem(m_pGroupTree, {g_strMainCaption});
    root->setIcon(0, managerImage(0));
    // An id of -1 marks the root as no department: groupById finds nothing for it, and OnAddGroup
    // refuses to create below it.
    root->setData(0, kGroupIdRole, -1);
    Groups.clear();
    // The prefix length follows the user's own code: with a code of four characters the query
    // compares the first four characters of every GroupLevel with it. A failed query leaves Groups
    // empty and the tree with its root alone.
    AdminRows rows;
    // The logged-in user's department and those below it: every code with his code as prefix.
    if (AdminQuery(QStringLiteral("select AutoID,GroupName,GroupLevel,ParentLevel,MayDesign,AutoSet,"
                                  "NavigateName from UserOption where substr(GroupLevel,1,%1)=%2")
                       .arg(g_strUserLevel.size())
                       .arg(SqlStringLiteral(g_strUserLevel)),
                   &rows))
        for (const auto &row : rows)
            Groups.append({rowInt(row, "AUTOID"), rowText(row, "GROUPNAME"), rowInt(row, "MAYDESIGN"),
                           rowText(row, "GROUPLEVEL"), rowText(row, "PARENTLEVEL"), rowText(row, "AUTOSET"),
                           rowText(row, "NAVIGATENAME"), 0});
    // The entries whose ParentLevel equals g_strParentLevel go directly under the root; starting
    // from the user's own code instead would leave his department itself out.
    fillGroupTree(root, g_strParentLevel);
    m_pGroupTree->setCurrentItem(nullptr);
    m_bFilling = false;
}

// Adds the departments whose ParentLevel is the given code and then, for each, those below it.
// Siblings keep the order of Groups.
void CPowerManage::fillGroupTree(QTreeWidgetItem *parent, const QString &code)
{
    for (GroupOption &group : Groups) {
        if (group.ParentLevel != code || group.Inserted)
            continue;
        auto *item = new QTreeWidgetItem(parent, {group.GroupName});
        item->setIcon(0, managerImage(5));
        item->setData(0, kGroupIdRole, group.AutoID);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // Marked before the recursion, so a department is placed once, and codes that refer to
        // themselves or to each other cannot make the recursion endless.
        group.Inserted = 1;
        fillGroupTree(item, group.GroupLevel);
    }
}

// The result points into Groups, so it must not be used after an append or a removal there. Null
// means an unknown id, which includes the root's -1.
CPowerManage::GroupOption *CPowerManage::groupById(int autoId)
{
    for (GroupOption &group : Groups)
        if (group.AutoID == autoId)
            return &group;
    return nullptr;
}

// Empties what the window shows of a department and drops the four change flags, so unsaved
// changes must have been offered for saving before. Rights is not cleared here; ShowGroup and
// OnResetRights do that themselves.
void CPowerManage::clearGroupView()
{
    m_pGroupName->clear();
    m_pPanels->setCurrentIndex(-1);
    m_pMayDesign->setChecked(false);
    for (QCheckBox *box : m_pRights)
        box->setChecked(false);
    CurGroupName.clear();
    CurParentLevel.clear();
    CurGroupLevel.clear();
    CurAutoSet.clear();
    SelCtrlSet.clear();
    SelModuleId = SelModuleParentId = -1;
    m_pUsers->clear();
    OptionsChanged = PanelChanged = AutoSetChanged = RightsChanged = 0;
    m_nShownGroup = -1;
}

// The boxes, the panel list and the two editors act on a department; without one they are off.
void CPowerManage::enableGroupBoxes(bool shown)
{
    for (QCheckBox *box : m_pRights)
        box->setEnabled(shown);
    for (int id : {1013, 1014, 1015, 1021, 1003, 1007})
        findChild<QPushButton *>(QString::number(id))->setEnabled(shown);
    m_pPanels->setEnabled(shown);
    m_pModuleTree->setEnabled(shown);
    // Switching on leaves the design box and its caption alone, because ShowGroup has just set
    // them according to whose department is shown.
    if (!shown) {
        m_pMayDesign->setEnabled(false);
        findChild<QPushButton *>(QStringLiteral("1029"))->setEnabled(false);
    }
}

void CPowerManage::ShowGroup(QTreeWidgetItem *item)
{
    // Must come first: SaveChanges still reads the previous department from m_nShownGroup, the
    // boxes and Rights, all of which are replaced below.
    SaveChanges();
    const int autoId = item ? item->data(0, kGroupIdRole).toInt() : -1;
    clearGroupView();
    // Dropping the module selection would otherwise call OnModuleSelChanging; clearGroupView has
    // already emptied the module's part.
    m_bFilling = true;
    m_pModuleTree->setCurrentItem(nullptr);
    m_bFilling = false;
    Rights.clear();
    GroupOption *group = autoId >= 0 ? groupById(autoId) : nullptr;
    if (!group) {
        // The root gets the code 0 but no name and no m_nShownGroup, so it counts as selected yet
        // has no options, users or rights to edit.
        if (item && autoId < 0)
            CurGroupLevel = QStringLiteral("0");
        enableGroupBoxes(false);
        return;
    }
    m_pMayDesign->setChecked(group->MayDesign != 0);
    // The design right of one's own department cannot be switched here, so a user cannot take it
    // from himself by a click.
    const bool own = group->GroupLevel == g_strUserLevel;
    m_pMayDesign->setEnabled(!own);
    findChild<QPushButton *>(QStringLiteral("1029"))->setEnabled(!own);
    m_pGroupName->setText(group->GroupName);
    // An empty name selects nothing, and findText gives -1 as well for a name that is not in the
    // list.
    m_pPanels->setCurrentIndex(group->NavigateName.isEmpty() ? -1 : m_pPanels->findText(group->NavigateName));
    CurGroupName = group->GroupName;
    CurParentLevel = group->ParentLevel;
    CurGroupLevel = group->GroupLevel;
    CurAutoSet = group->AutoSet;
    m_nShownGroup = group->AutoID;
    enableGroupBoxes(true);
    loadRights(group->GroupLevel);
    loadUsers(group->GroupLevel);
}

// Appends to the user list, which clearGroupView has emptied before. Column 0 holds the AutoID and
// doubles as the key that OnDeleteUser and OnRenameUser send.
void CPowerManage::loadUsers(const QString &code)
{
    AdminRows rows;
    if (!AdminQuery(QStringLiteral("select AutoID,UserName from UserList where GroupLevel=%1")
                        .arg(SqlStringLiteral(code)),
                    &rows))
        return;
    for (const auto &row : rows)
        new QTreeWidgetItem(m_pUsers, {rowText(row, "AUTOID"), rowText(row, "USERNAME")});
}

void CPowerManage::OnAddGroup()
{
    QTreeWidgetItem *item = m_pGroupTree->currentItem();
    if (!item)
        return;
    if (item->data(0, kGroupIdRole).toInt() < 0) {
        notifyUser(this, QStringLiteral("不能从管理员部门之外建立新的部门,所有新建部门都必须在管理员部门之下"));
        return;
    }
    // The new name takes the highest number in use plus one: with 新部门1 and 新部门3 loaded it becomes
    // 新部门4. A suffix that is not a number counts as 0, so with no numbered name the first is 新部门1.
    const QString prefix = QStringLiteral("新部门");
    int highest = 0;
    for (const GroupOption &group : Groups)
        if (group.GroupName.startsWith(prefix))
            highest = qMax(highest, group.GroupName.mid(prefix.size()).toInt());
    const QString name = prefix + QString::number(highest + 1);
    CSendData request;
    request.Command = REQ_ADD_GROUP;
    request.TableName = name;
    // ShowGroup has put the code of the selected item here, so the new department is created below
    // that one.
    request.KeyValue = CurGroupLevel;
    CGetData reply;
    if (!AdminRequest(request, &reply))
        return;
    // The reply carries the new AutoID in FileName and the new department's code in TotalsXml.
    const int autoId = reply.FileName.toInt();
    // Setting icon, data and flags on an item in the tree emits itemChanged, which would open the
    // rename question for the new department.
    m_bFilling = true;
    auto *child = new QTreeWidgetItem(item, {name});
    child->setIcon(0, managerImage(5));
    child->setData(0, kGroupIdRole, autoId);
    child->setFlags(child->flags() | Qt::ItemIsEditable);
    m_bFilling = false;
    // Entered with Inserted set to 1, since its tree item already exists, and with no design
    // right, panel or reminder setting.
    Groups.append({autoId, name, 0, reply.TotalsXml, CurGroupLevel, QString(), QString(), 1});
    notifyUser(this, QStringLiteral("创建新部门成功!"));
}

void CPowerManage::OnGroupEndLabelEdit(QTreeWidgetItem *item, const QString &newName)
{
    // The tree already shows the typed text at this point, so the old name has to come from
    // Groups. An item without a department gets the main caption back and the method ends.
    GroupOption *group = groupById(item->data(0, kGroupIdRole).toInt());
    const QString oldName = group ? group->GroupName : QString();
    // The label shows the stored name until the service has renamed the department.
    m_bRenaming = true;
    item->setText(0, group ? oldName : g_strMainCaption);
    m_bRenaming = false;
    if (!group)
        return;
    if (askUser(this, QStringLiteral("你想将当前部门更名为'%1'吗?").arg(newName), QStringLiteral("提示！"))
        != platform::IDYES)
        return;
    CSendData request;
    // The request names the old and the new name together with the department's code and AutoID.
    request.Command = REQ_RENAME_GROUP;
    request.CtrlName = oldName;
    request.TableName = newName;
    request.KeyField = group->GroupLevel;
    request.KeyValue = QString::number(group->AutoID);
    CGetData reply;
    if (!AdminRequest(request, &reply))
        return;
    m_bRenaming = true;
    item->setText(0, newName);
    m_bRenaming = false;
    group->GroupName = newName;
    // The shown department's name is also held in the name box, in CurGroupName and in every
    // loaded right, so these are changed along with Groups.
    if (group->AutoID == m_nShownGroup) {
        m_pGroupName->setText(newName);
        CurGroupName = newName;
        for (NodeRight &right : Rights)
            right.GroupName = newName;
    }
}

void CPowerManage::OnDeleteGroup()
{
    QTreeWidgetItem *item = m_pGroupTree->currentItem();
    if (!item) {
        notifyUser(this, QStringLiteral("请选择要删除的部门"), QStringLiteral("提示"));
        return;
    }
    GroupOption *group = groupById(item->data(0, kGroupIdRole).toInt());
    if (!group)
        return;
    // Refuses the user's own department and those above it, whose codes are prefixes of his. With
    // the code 0102 both 01 and 0102 are refused, while 0103 goes on.
    if (g_strUserLevel.startsWith(group->GroupLevel)) {
        notifyUser(this, QStringLiteral("您不能删除自己所在的部门"), QStringLiteral("警告"));
        return;
    }
    // A copy is needed, because group points into the list that removeIf rearranges while it is
    // still comparing with this code.
    const QString code = group->GroupLevel;
    CSendData request;
    request.Command = REQ_DELETE_GROUP;
    request.KeyValue = code;
    CGetData reply;
    if (!AdminRequest(request, &reply))
        return;
    Rights.clear();
    // Nothing of the deleted department is offered for saving.
    OptionsChanged = PanelChanged = AutoSetChanged = RightsChanged = 0;
    // Codes below a department begin with its code, so the prefix test removes the whole branch.
    // This happens before the item is deleted, so that the ShowGroup which follows looks into the
    // shortened list.
    Groups.removeIf([&code](const GroupOption &g) { return g.GroupLevel.startsWith(code); });
    delete item; // the tree moves its selection, which shows that department
}

// ---- users ----

QTreeWidgetItem *CPowerManage::selectedUser() const
{
    const auto selected = m_pUsers->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void CPowerManage::OnAddUser()
{
    // With the root selected CurGroupLevel is 0 and not empty; it is the empty CurGroupName that
    // stops a user from being added there.
    if (!m_pGroupTree->currentItem() || CurGroupName.isEmpty() || CurGroupLevel.isEmpty()) {
        notifyUser(this, QStringLiteral("请首先选定用户部门"), QStringLiteral("提示"));
        return;
    }
    CUserModify dialog(this);
    if (!dialog.DoModal())
        return;
    CSendData request;
    request.Command = REQ_ADD_USER;
    request.KeyField = dialog.UserName;
    request.KeyValue = CurGroupLevel;
    CGetData reply;
    if (!AdminRequest(request, &reply))
        return;
    // FileName holds the new user's AutoID. It goes into column 0 so that the user can be deleted
    // or renamed without loading the list again.
    new QTreeWidgetItem(m_pUsers, {reply.FileName, dialog.UserName});
    notifyUser(this, QStringLiteral("新用户创建成功,密码为619"));
}

void CPowerManage::OnDeleteUser()
{
    QTreeWidgetItem *user = selectedUser();
    if (!user)
        return;
    // Compared by name, so the account that is logged in cannot be removed from here.
    if (user->text(1) == g_strUserName) {
        notifyUser(this, QStringLiteral("您不能删除您自己的帐户信息!"), QStringLiteral("提示"));
        return;
    }
    if (askUser(this, QStringLiteral("您确实要删除当前选中的用户吗?"), QStringLiteral("询问")) != platform::IDYES)
        return;
    CSendData request;
    request.Command = REQ_DELETE_USER;
    request.KeyValue = user->text(0);
    CGetData reply;
    // The row leaves the list once the service has confirmed; deleting the item also takes it out
    // of the tree.
    if (AdminRequest(request, &reply))
        delete user;
}

// An administrator-level user sets the password without the old one, so no stored digest is read.
void CPowerManage::OnSetPassword()
{
    QTreeWidgetItem *user = selectedUser();
    if (!user)
        return;
    CPassWordModify dialog(this);
    dialog.UserName = user->text(1);
    // SetUserPassword reports success itself and renews the stored login digest when the user is
    // the one logged in.
    if (dialog.DoModal())
        SetUserPassword(this, dialog.UserName, CurGroupLevel, dialog.NewPassword);
}

void CPowerManage::OnRenameUser()
{
    QTreeWidgetItem *user = selectedUser();
    if (!user)
        return;
    CUserModify dialog(this);
    dialog.Mode = 1;
    dialog.UserName = user->text(1);
    if (!dialog.DoModal())
        return;
    CSendData request;
    request.Command = REQ_RENAME_USER;
    request.KeyField = dialog.UserName;
    // The user is addressed by AutoID, not by the old name, and the row shows the new name after
    // the service has accepted it.
    request.KeyValue = user->text(0);
    CGetData reply;
    if (AdminRequest(request, &reply))
        user->setText(1, dialog.UserName);
}

void CPowerManage::OnMoveUser()
{
    QTreeWidgetItem *user = selectedUser();
    if (!user) {
        notifyUser(this, QStringLiteral("请选择要转换部门的用户"), QStringLiteral("提示"));
        return;
    }
    CGroupConvert dialog(this);
    dialog.UserName = user->text(1);
    dialog.CurGroupName = CurGroupName;
    dialog.CurGroupLevel = CurGroupLevel;
    // No request is sent from here: a non-zero result is taken as the move being done, and the
    // user then leaves this department's list.
    if (dialog.DoModal())
        delete user;
}

void CPowerManage::OnResetRights()
{
    if (askUser(this, QStringLiteral("权限初始化将删除所有用户并仅新建一个管理员用户,您要继续吗啡?"),
            QStringLiteral("警告"))
        != platform::IDYES)
        return;
    CSendData request;
    request.Command = REQ_RESET_RIGHTS;
    CGetData reply;
    if (!AdminRequest(request, &reply))
        return;
    // The old department and its rights are forgotten before reloading, along with the change
    // flags, so nothing from before the reset is offered for saving. LoadGroups runs with signals
    // ignored, so the controls have to be disabled here by hand.
    clearGroupView();
    Rights.clear();
    LoadGroups();
    enableGroupBoxes(false);
    notifyUser(this, QStringLiteral("权限初始化成功"), QStringLiteral("提示 "));
}

// ---- modules, options and saving ----

void CPowerManage::LoadModules()
{
    m_bFilling = true;
    m_pModuleTree->clear();
    Modules.clear();
    AdminRows rows;
    if (AdminQuery(QStringLiteral("select ID,ParentID,NodeName,NodeType from Model where NodeType<3"), &rows))
        for (const auto &row : rows)
            Modules.append({rowInt(row, "ID"), rowInt(row, "PARENTID"), rowInt(row, "NODETYPE"),
                            rowText(row, "NODENAME")});
    // Modules whose ParentID is 0 form the top level of the tree.
    fillModuleTree(nullptr, 0);
    m_bFilling = false;
}

// Module ids travel in two item-data roles, so that ids above 16 bits stay apart.
void CPowerManage::fillModuleTree(QTreeWidgetItem *parent, int parentId)
{
    // Adds the modules of one parent and then their children. A module whose chain of parents does
    // not reach 0 within the list gets no item. Ids of 0 or below are skipped: an entry with ID 0
    // and ParentID 0 would be its own child and recurse without end.
    for (const ModuleEntry &module : Modules) {
        if (module.ParentID != parentId || module.ID <= 0)
            continue;
        auto *item = parent ? new QTreeWidgetItem(parent, {module.NodeName})
                            : new QTreeWidgetItem(m_pModuleTree, {module.NodeName});
        // NodeType 0 and 1 take the folder icon, higher types the icon with their own number.
        item->setIcon(0, managerImage(module.NodeType > 1 ? module.NodeType : 0));
        item->setData(0, kModuleIdRole, module.ID);
        item->setData(0, kModuleParentRole, module.ParentID);
        fillModuleTree(item, module.ID);
    }
}

void CPowerManage::LoadPanelNames()
{
    m_pPanels->clear();
    AdminRows rows;
    if (!AdminQuery(QStringLiteral("select NavigateName from Navigate"), &rows))
        return;
    QStringList names;
    for (const auto &row : rows)
        names << rowText(row, "NAVIGATENAME");
    names.sort(); // the list keeps its entries sorted
    m_pPanels->addItems(names);
    // Adding entries to an empty combo box selects the first one, which would look like a panel
    // assigned to a department.
    m_pPanels->setCurrentIndex(-1);
}

// Appends to Rights and relies on ShowGroup having cleared it. A module without a row here gets
// its entry from rightOrNew once it is selected or lies above a module made visible.
void CPowerManage::loadRights(const QString &code)
{
    AdminRows rows;
    if (!AdminQuery(QStringLiteral("select AutoID,ID,ParentID,NodeType,NodeName,GroupName,GroupLevel,"
                                   "NodeShow,ReadOnly,NoAdd,NoDelete,CtrlSet from UserFuction where "
                                   "GroupLevel=%1")
                        .arg(SqlStringLiteral(code)),
                    &rows))
        return;
    for (const auto &row : rows) {
        NodeRight right;
        right.AutoID = rowInt(row, "AUTOID");
        right.ID = rowInt(row, "ID");
        right.ParentID = rowInt(row, "PARENTID");
        right.NodeType = rowInt(row, "NODETYPE");
        right.NodeName = rowText(row, "NODENAME");
        right.GroupName = rowText(row, "GROUPNAME");
        right.GroupLevel = rowText(row, "GROUPLEVEL");
        right.NodeShow = rowInt(row, "NODESHOW");
        right.ReadOnly = rowInt(row, "READONLY");
        right.NoAdd = rowInt(row, "NOADD");
        right.NoDelete = rowInt(row, "NODELETE");
        right.CtrlSet = rowText(row, "CTRLSET");
        Rights.append(right);
    }
}

NodeRight *CPowerManage::rightOf(int moduleId)
{
    for (NodeRight &right : Rights)
        if (right.ID == moduleId)
            return &right;
    return nullptr;
}

// Resets the module part alone; the department, its users and the change flags stay.
void CPowerManage::clearModuleView()
{
    SelModuleId = SelModuleParentId = -1;
    SelCtrlSet.clear();
    for (QCheckBox *box : m_pRights)
        box->setChecked(false);
}

void CPowerManage::OnModuleSelChanging(QTreeWidgetItem *item)
{
    clearModuleView();
    if (!item || m_nShownGroup < 0)
        return;
    SelModuleId = item->data(0, kModuleIdRole).toInt();
    SelModuleParentId = item->data(0, kModuleParentRole).toInt();
    // Creates the entry if the module has none, so that OnRightCheck and StoreCtrlSet find one for
    // the selected module. Merely looking does not set Changed, so such an entry is not sent
    // unless something is altered.
    const NodeRight *right = rightOrNew(SelModuleId);
    // The order must match m_pRights, the fields in OnRightCheck and kRightLabelButtons.
    const int flags[4] = {right->NodeShow, right->ReadOnly, right->NoAdd, right->NoDelete};
    for (int i = 0; i < 4; ++i)
        m_pRights[i]->setChecked(flags[i] != 0);
    SelCtrlSet = right->CtrlSet;
}

// Finds the module's entry, or appends one with the module's data and the shown department's name
// and code. The pointer leads into Rights, and an append may move the list's storage, so pointers
// taken earlier must not be used after this call.
NodeRight *CPowerManage::rightOrNew(int moduleId)
{
    if (NodeRight *right = rightOf(moduleId))
        return right;
    NodeRight right;
    right.ID = moduleId;
    for (const ModuleEntry &module : Modules)
        if (module.ID == moduleId) {
            right.ParentID = module.ParentID;
            right.NodeName = module.NodeName;
            right.NodeType = module.NodeType;
            break;
        }
    right.GroupName = m_pGroupName->text();
    right.GroupLevel = CurGroupLevel;
    Rights.append(right);
    return &Rights.last();
}

// Makes every folder above the module visible too, as a module opens only through visible folders.
// For module 30 in folder 20 in folder 10 it sets 20, then 10, and stops at parent 0. A folder
// that is already visible does not end the climb, since one above it may still be hidden.
void CPowerManage::showFoldersAbove(int moduleId)
{
    const auto offered = [this](int id) {
        return std::any_of(Modules.cbegin(), Modules.cend(), [id](const ModuleEntry &m) { return m.ID == id; });
    };
    // At most one step per module: a parent chain that loops stops there.
    int parentId = rightOrNew(moduleId)->ParentID;
    for (qsizetype steps = 0; parentId > 0 && offered(parentId) && steps < Modules.size(); ++steps) {
        // Fetched anew in each round, with the next parent id copied out at the end, because the
        // next rightOrNew may move the entries.
        NodeRight *folder = rightOrNew(parentId);
        if (!folder->NodeShow) {
            folder->NodeShow = 1;
            folder->Changed = 1;
            RightsChanged = 1;
        }
        parentId = folder->ParentID;
    }
}

void CPowerManage::OnRightCheck(int box)
{
    // Without a selected module the click changes nothing in Rights.
    NodeRight *right = SelModuleId > 0 ? rightOf(SelModuleId) : nullptr;
    if (!right)
        return;
    const int value = m_pRights[box]->isChecked() ? 1 : 0;
    int *fields[4] = {&right->NodeShow, &right->ReadOnly, &right->NoAdd, &right->NoDelete};
    *fields[box] = value;
    right->Changed = 1;
    RightsChanged = 1;
    // Comes last because showFoldersAbove may append to Rights and leave right pointing to old
    // storage. Unticking a module leaves the folders above as they are.
    if (box == 0 && value == 1)
        showFoldersAbove(SelModuleId);
}

void CPowerManage::OnAutoTransactions()
{
    if (CurGroupLevel.isEmpty() || m_nShownGroup < 0) {
        notifyUser(this, QStringLiteral("请选择用户部门"));
        return;
    }
    // The editor works on a copy, so a cancelled edit leaves CurAutoSet unchanged. An accepted one
    // is kept in memory and goes out with the department's options in SaveChanges.
    QString autoSet = CurAutoSet;
    if (m_editors.autoTransactions && m_editors.autoTransactions(this, autoSet)) {
        CurAutoSet = autoSet;
        AutoSetChanged = 1;
    }
}

void CPowerManage::OnAdvancedRights()
{
    if (CurGroupLevel.isEmpty() || m_nShownGroup < 0) {
        notifyUser(this, QStringLiteral("请先选择用户部门或组"), QStringLiteral("提示"));
        return;
    }
    if (SelModuleId <= 0) {
        notifyUser(this, QStringLiteral("请选择相应的模块才能对此模块进行高级权限设置!"), QStringLiteral("提示"));
        return;
    }
    const ModuleEntry *module = nullptr;
    for (const ModuleEntry &entry : Modules)
        if (entry.ID == SelModuleId)
            module = &entry;
    // Modules of type 2 and 3 have controls to set rights on; folders and other types are refused
    // with a notice.
    if (!module || (module->NodeType != 2 && module->NodeType != 3)) {
        notifyUser(this, QStringLiteral("当前选中模块不是可控制权限模块,请不要选择文件夹模块进行授权!"),
             QStringLiteral("警告"));
        return;
    }
    CAdvancedPowerFrm::Open(this, SelModuleId);
}

// Takes a control setting into the module's entry in memory; SaveChanges sends it later. False
// means nothing was stored, because another department is shown by now or the module has no entry
// in Rights.
bool CPowerManage::StoreCtrlSet(const QString &groupLevel, int moduleId, const QString &ctrlSet)
{
    if (m_nShownGroup < 0 || groupLevel != CurGroupLevel)
        return false;
    NodeRight *right = rightOf(moduleId);
    if (!right)
        return false;
    right->CtrlSet = ctrlSet;
    right->Changed = 1;
    RightsChanged = 1;
    // SelCtrlSet mirrors the entry of the selected module, so both have to change together.
    if (moduleId == SelModuleId)
        SelCtrlSet = ctrlSet;
    return true;
}

// Asks once for all pending changes and sends them. The four flags are not reset here: ShowGroup
// drops them through clearGroupView right after, and on closing m_bLeaving prevents a second
// question. With any answer but yes nothing is sent.
void CPowerManage::SaveChanges()
{
    if (!OptionsChanged && !PanelChanged && !AutoSetChanged && !RightsChanged)
        return;
    if (askUser(this, QStringLiteral("当前用户权限数据已修改,是否保存?"), QStringLiteral("提示")) != platform::IDYES)
        return;
    // Design right, panel and reminder setting travel in one request, so all three current values
    // are sent even if just one was changed.
    if ((OptionsChanged || PanelChanged || AutoSetChanged) && m_nShownGroup >= 0) {
        CSendData request;
        request.Command = REQ_SET_GROUP_OPTIONS;
        request.KeyValue = QString::number(m_nShownGroup);
        // The request's general fields are reused: StampGroupLevel carries the design right,
        // CtrlName the panel name, empty when none is chosen, and TableName the reminder setting.
        request.StampGroupLevel = m_pMayDesign->isChecked() ? 1 : 0;
        request.CtrlName = m_pPanels->currentIndex() >= 0 ? m_pPanels->currentText() : QString();
        request.TableName = CurAutoSet;
        CGetData reply;
        // Groups takes the values over after the service has accepted them, so that selecting the
        // department again shows what was stored without a new query.
        if (AdminRequest(request, &reply))
            if (GroupOption *group = groupById(m_nShownGroup)) {
                group->MayDesign = request.StampGroupLevel;
                group->NavigateName = request.CtrlName;
                group->AutoSet = request.TableName;
            }
    }
    if (!RightsChanged)
        return;
    // Each changed module is a request of its own. If one fails, its Changed mark stays and the
    // loop goes on with the next.
    for (NodeRight &right : Rights) {
        if (!right.Changed)
            continue;
        CSendData request;
        request.Command = REQ_SAVE_GROUP_RIGHTS;
        request.KeyValue = QString::number(right.AutoID);
        request.Contents = RightsDocument(right);
        CGetData reply;
        if (!AdminRequest(request, &reply))
            continue;
        // The reply's id replaces the old one, so an entry made by rightOrNew is from now on sent
        // with the id under which it was stored.
        right.AutoID = reply.FileName.toInt();
        right.Changed = 0;
    }
}
