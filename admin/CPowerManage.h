#pragma once
// 权限管理: the rights manager. Left, the tree of departments below the logged-in user's own
// and the users of the department shown; right, that department's design right, navigation panel,
// automatic transactions and its rights on each module. Departments, users and passwords are
// written at once; options and module rights when the department is left or the dialog closes,
// after a question. Every read and write is a synchronous request (AdminRequests).
#include "admin/NodeRight.h"

#include <QDialog>
#include <QList>

#include <functional>

class COwnerButton;
class CTreeCtr;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// Item data roles of the trees: the department's AutoID (-1 the root); a module's ID and ParentID.
inline constexpr int kGroupIdRole = Qt::UserRole;
inline constexpr int kModuleIdRole = Qt::UserRole;
inline constexpr int kModuleParentRole = Qt::UserRole + 1;

class CPowerManage : public QDialog {
    Q_OBJECT
public:
    // What the dialog opens in other folders: the department's automatic transactions (true and
    // the document replaced on OK).
    struct Editors {
        std::function<bool(QWidget *parent, QString &autoSet)> autoTransactions;
    };

    struct GroupOption {
        int AutoID = 0;
        QString GroupName;
        int MayDesign = 0;
        QString GroupLevel;
        QString ParentLevel;
        QString AutoSet;
        QString NavigateName;
        int Inserted = 0;
    };
    struct ModuleEntry {
        int ID = 0;
        int ParentID = 0;
        int NodeType = 0;
        QString NodeName;
    };

    explicit CPowerManage(Editors editors, QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();

    void LoadGroups();
    void LoadModules();
    void LoadPanelNames();
    void ShowGroup(QTreeWidgetItem *item);
    void OnModuleSelChanging(QTreeWidgetItem *item);
    void OnAddGroup();
    void OnGroupEndLabelEdit(QTreeWidgetItem *item, const QString &text);
    void OnDeleteGroup();
    void OnAddUser();
    void OnDeleteUser();
    void OnSetPassword();
    void OnRenameUser();
    void OnMoveUser();
    void OnResetRights();
    void OnRightCheck(int box);
    void OnAutoTransactions();
    void OnAdvancedRights();
    void SaveChanges();
    void OnSaveButton();
    void OnExitButton();

    // The control rights editor's save: the document becomes the CtrlSet of the module's row of
    // the department given, when that department is still the one shown. False otherwise.
    bool StoreCtrlSet(const QString &groupLevel, int moduleId, const QString &ctrlSet);

    QString CurGroupName, CurParentLevel, CurGroupLevel, CurAutoSet;
    int SelModuleId = -1;
    int SelModuleParentId = -1;
    QString SelCtrlSet;
    int OptionsChanged = 0, PanelChanged = 0, AutoSetChanged = 0, RightsChanged = 0;
    QList<GroupOption> Groups;
    QList<ModuleEntry> Modules;
    QList<NodeRight> Rights;

    CTreeCtr *GroupTree() const { return m_pGroupTree; }
    CTreeCtr *ModuleTree() const { return m_pModuleTree; }
    QTreeWidget *UserList() const { return m_pUsers; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    COwnerButton *addButton(int id, const QString &text, const QRect &rect, bool action);
    void clearGroupView();
    void clearModuleView();
    void enableGroupBoxes(bool shown);
    void fillGroupTree(QTreeWidgetItem *parent, const QString &code);
    void fillModuleTree(QTreeWidgetItem *parent, int parentId);
    void loadRights(const QString &code);
    void loadUsers(const QString &code);
    GroupOption *groupById(int autoId);
    NodeRight *rightOf(int moduleId);
    // The department's row of the module, made (not changed, not stored) when it has none.
    NodeRight *rightOrNew(int moduleId);
    // "模块可见" ticked for a module: every folder on its way up is made visible too, since a
    // module opens only when its department sees every folder above it.
    void showFoldersAbove(int moduleId);
    QTreeWidgetItem *selectedUser() const;

    Editors m_editors;
    CTreeCtr *m_pGroupTree;
    CTreeCtr *m_pModuleTree;
    QTreeWidget *m_pUsers;
    QLineEdit *m_pGroupName;
    QCheckBox *m_pMayDesign;
    QComboBox *m_pPanels;
    QCheckBox *m_pRights[4];
    QMenu *m_pGroupMenu;
    int m_nShownGroup = -1; // AutoID of the department shown; -1 none or the root
    bool m_bFilling = false;
    bool m_bRenaming = false;
    bool m_bLeaving = false; // the pending changes were offered on the way out
};
