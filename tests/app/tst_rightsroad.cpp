// The users and rights windows on the running client: the administrator opens 权限管理 from the
// toolbar, adds two departments under his own, adds a user (a name in use is refused), ticks
// "模块可见" of a window module and saves it on leaving the department, changes it again (the
// stored row is updated), sets the new user's password without the old one and cannot delete his
// own account. Without the design right the same command changes only one's own password, after
// the old one is typed, and the login digest follows.
#include "admin/CAdvancedPowerFrm.h"
#include "admin/CAdvancedPowerView.h"
#include "admin/CDataPower.h"
#include "admin/CPassWordModify.h"
#include "admin/CPowerManage.h"
#include "admin/CUserModify.h"
#include "admin/digest/CMd5Digest.h"
#include "controls/CTreeCtr.h"
#include "panel/CMyLog.h"
#include "platform/gui/WidgetPrompt.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/InterfaceWatch.h"
#include "tests/common/DesignBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The tests open the database with the same string that prepares the program folder, so the rows
// and designs they store are the ones the running client reads.
const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Searches the whole tree, not just the top level, for an exact text and returns the first hit, or
// nullptr when there is none. Callers therefore need texts that are unique in the tree. Column 1
// is used for the user list, where the user's name stands.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text, int column = 0)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, column);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// The slots run in the order they are declared and share one client, one database and one queue of
// prepared answers. Later slots build on earlier ones: 新部门1 (level 000) is made in
// rightsManagerFromTheToolbar and needed by the data right and sub-department tests, so moving or
// skipping a slot changes what the next ones find.
class TestRightsRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    // Stands in for the user: dialogs, menu choices and box answers are queued here before the
    // step that asks for them, and the box texts are collected for comparison.
    // StartAsAdministrator fills it.
    std::unique_ptr<ScriptedPrompt> prompt;

    // Reads through the client's own connection and gives one string per row, its cells joined by
    // '|', so a row (管理员部门, 00, 0) becomes "管理员部门|00|0". A statement that fails gives the single
    // entry "<failed>", which keeps it apart from an empty result.
    QStringList query(const QString &sql)
    {
        CADORecordset rs(&frame->DataGateway().DataService().Connection());
        QStringList rows;
        if (!rs.OpenQuery(sql))
            return {QStringLiteral("<failed>")};
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                cells << rs.GetFieldTextAt(i, 0, 0);
            rows << cells.join(u'|');
        }
        return rows;
    }

    // Queues the user-name dialog's answer: the name typed and OK pressed.
    void queueUserName(const QString &name, int *mode = nullptr)
    {
        // The lambda runs only when the dialog opens, after this function has returned, so it
        // keeps its own copies of the name and the pointer. The int behind mode must live until
        // then.
        prompt->dialogs.enqueue([name, mode](QObject *object) {
            auto *dialog = qobject_cast<CUserModify *>(object);
            if (!dialog)
                return 0;
            // Read before OK is pressed, so it is the mode the caller opened the dialog with. The
            // rename step expects 1 here.
            if (mode)
                *mode = dialog->Mode;
            dialog->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(name);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            if (dialog->result() != QDialog::Accepted) // refused: the user gives up
                dialog->reject();
            return dialog->result();
        });
    }

    // sendEvent delivers the event at once and returns when it has been handled, so a choice
    // queued in prompt->menuChoices must be there before the call. Callers make the wanted
    // department current first.
    static void rightClick(QTreeWidget *tree)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), tree->viewport()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        {
            // This connection lives in a block of its own and is closed before the client starts.
            // The modules and the window design must be stored by then.
            CDbConnection db;
            QVERIFY(db.Open(kConnection));
            // Three modules lie under the folder 业务. The one with NodeType 3, 报表, is there to be
            // left out: the module tree is later expected to show only 业务, 销售单 and 库存.
            QVERIFY(db.Execute(QStringLiteral(
                "insert into model(ID,ParentID,NodeName,NodeType) values(1,0,'业务',0),"
                "(70000,1,'销售单',2),(4464,1,'库存',2),(5,1,'报表',3)")));
            QVERIFY(db.Execute(QStringLiteral("insert into Navigate(NavigateName) values('主面板'),('副面板')")));
            // The window of 销售单: a label, a group frame with an edit inside, a grid.
            auto window = design::Window(QStringLiteral("销售窗口"), 600, 400);
            window->Children.push_back(design::Label(QStringLiteral("Label1"), QRect(10, 10, 80, 20), QStringLiteral("客户")));
            auto group = design::GroupBox(QStringLiteral("Group1"), 0, QRect(10, 50, 200, 120));
            // The edit's place counts from the group's corner: (20,30) inside a group at (10,50)
            // is (30,80) on the window, so it covers x 30 to 110 and y 80 to 102. The picks in the
            // editor test rely on these numbers.
            group->Children.push_back(design::Control(3, QStringLiteral("Edit1"), QRect(20, 30, 80, 22)));
            window->Children.push_back(std::move(group));
            window->Children.push_back(design::Grid(QStringLiteral("Grid1"), 0, QRect(240, 50, 300, 200)));
            QVERIFY(clientroad::StoreDesign(db, 70000, *window));
        }
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void rightsManagerFromTheToolbar()
    {
        prompt->boxes.clear();
        // Stays as it is when the queued function never runs or is handed another dialog. The
        // function clears it once it has the rights manager and sets a new reason when a later
        // step cannot go on.
        QString failure = QStringLiteral("the rights manager did not open");
        QStringList users00, rootChildren, moduleItems;
        // The results start with the opposite of what is expected (or an impossible value such as
        // -1 for the mode), so a step that was never reached fails its check instead of passing by
        // default.
        bool ownDesignBoxEnabled = true, boxesOffWithoutDepartment = false;
        int renameMode = -1;
        QStringList editorControls, picks;
        QRect groupTracker;
        bool labelReadOnlyEnabled = true, gridReadOnlyEnabled = false;
        bool folderTicked = false;
        QString hintShown;
        QString selCtrlSet;
        // Runs while PressToolbarButton below has the dialog open, so the locals captured by
        // reference are still alive. It only acts and collects; the comparisons follow after the
        // dialog, because QVERIFY and QCOMPARE leave with a plain return, which a function
        // returning int cannot have.
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CPowerManage *>(object);
            if (!dialog)
                return 0;
            failure.clear();
            CTreeCtr *groups = dialog->GroupTree();
            CTreeCtr *modules = dialog->ModuleTree();
            QTreeWidget *userList = dialog->UserList();
            auto *visible = dialog->findChild<QCheckBox *>(QStringLiteral("1017"));
            auto *readOnly = dialog->findChild<QCheckBox *>(QStringLiteral("1018"));
            // Taken before any department is chosen: there is nobody to give a right to yet, so
            // the box and the module tree must both be off.
            boxesOffWithoutDepartment = !visible->isEnabled() && !modules->isEnabled();
            QTreeWidgetItem *root = groups->topLevelItem(0);
            for (int i = 0; root && i < root->childCount(); ++i)
                rootChildren << root->child(i)->text(0);
            for (QTreeWidgetItemIterator it(modules); *it; ++it)
                moduleItems << (*it)->text(0);

            QTreeWidgetItem *admins = findItem(groups, QStringLiteral("管理员部门"));
            // The comma expression stores the reason and then returns 0, which equals
            // QDialog::Rejected. The same form ends the function at every later step that misses
            // something.
            if (!admins)
                return failure = QStringLiteral("no 管理员部门"), 0;
            groups->setCurrentItem(admins);
            for (int i = 0; i < userList->topLevelItemCount(); ++i)
                users00 << userList->topLevelItem(i)->text(1);
            // The chosen department is the administrator's own, and its design right must not be
            // open to change, as he could lock himself out of this window.
            ownDesignBoxEnabled = dialog->findChild<QCheckBox *>(QStringLiteral("1016"))->isEnabled();

            // Own account: refused before any question.
            userList->topLevelItem(0)->setSelected(true);
            dialog->findChild<QPushButton *>(QStringLiteral("1004"))->click();

            // Two departments from the tree's menu.
            for (int i = 0; i < 2; ++i) {
                // Chosen again in each pass, so that both new departments go under 管理员部门 whichever
                // item is current after the first one was added.
                groups->setCurrentItem(admins);
                prompt->menuChoices.enqueue(QStringLiteral("增加下级部门"));
                rightClick(groups);
            }
            QTreeWidgetItem *first = findItem(groups, QStringLiteral("新部门1"));
            QTreeWidgetItem *second = findItem(groups, QStringLiteral("新部门2"));
            if (!first || !second)
                return failure = QStringLiteral("departments not added"), 0;
            // The users added next belong to the current department, so 张三 is expected with level
            // 000.
            groups->setCurrentItem(first);

            // A user; a name in use is refused by the name dialog.
            queueUserName(QStringLiteral("管理员"));
            // The name is refused with a box and the dialog is given up, so no user is made. The
            // second try with 张三 succeeds and its box names the first password, 619.
            dialog->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            queueUserName(QStringLiteral("张三"));
            dialog->findChild<QPushButton *>(QStringLiteral("1001"))->click();

            // The module 销售单 made visible, saved on leaving the department.
            QTreeWidgetItem *sales = findItem(modules, QStringLiteral("销售单"));
            if (!sales)
                return failure = QStringLiteral("no module 销售单"), 0;
            modules->setCurrentItem(sales);
            dialog->findChild<QPushButton *>(QStringLiteral("1013"))->click(); // label of 1017
            // Read while 销售单 is still the current module. isVisibleTo asks whether the label would
            // show if the dialog did, so it also works while the dialog is not on the screen. A
            // missing or hidden label gives an empty text, which fails the check on its wording.
            const auto *hint = dialog->findChild<QLabel *>(QStringLiteral("FolderHint"));
            hintShown = hint && hint->isVisibleTo(dialog) ? hint->text() : QString();
            if (QString path = clientroad::ScreenshotPath(QStringLiteral("rights-manager.png")); !path.isEmpty()) {
                dialog->show();
                if (QTest::qWaitForWindowExposed(dialog))
                    dialog->grab().save(path);
            }
            // The folder on the way was ticked with it.
            modules->setCurrentItem(findItem(modules, QStringLiteral("业务")));
            folderTicked = visible->isChecked();
            modules->setCurrentItem(sales);
            // Changing the department asks whether to save from inside setCurrentItem, so the Yes
            // must be queued before the next line.
            prompt->answers.enqueue(platform::IDYES);
            groups->setCurrentItem(second);

            // Back: the box shows the stored right; a second change updates the same row.
            groups->setCurrentItem(first);
            // Going to another module and back makes the box take its state from the data of 销售单
            // instead of merely keeping the one it had.
            modules->setCurrentItem(findItem(modules, QStringLiteral("库存")));
            modules->setCurrentItem(findItem(modules, QStringLiteral("销售单")));
            if (!visible->isChecked())
                return failure = QStringLiteral("stored right not shown"), 0;
            // This change is not stored yet. It is written together with the control rights when
            // the window is closed with Yes, and must end up in the row that leaving the
            // department already made.
            readOnly->click();

            // The control rights of 销售单 in the editor, a window of the rights manager.
            dialog->findChild<QPushButton *>(QStringLiteral("1007"))->click();
            // The editor opens as a child window of the rights manager and the button's click
            // returns while it stays open, so it can be found and worked on from here.
            auto *editor = dialog->findChild<CAdvancedPowerFrm *>();
            if (!editor || !editor->isVisible())
                return failure = QStringLiteral("no control rights editor"), 0;
            CAdvancedPowerView *view = editor->View();
            // A disabled window and its controls take no mouse or keyboard input, so the design
            // only shows the layout and a control is chosen through PickControl.
            if (!view->DesignWindow() || view->DesignWindow()->isEnabled())
                return failure = QStringLiteral("no disabled design window"), 0;
            for (const auto &entry : view->Controls())
                editorControls << entry.name;
            const auto pick = [&](QPoint point) {
                view->PickControl(point);
                return view->PickedName();
            };
            // The group covers x 10 to 210 and y 50 to 170. (110,150) lies inside it but far from
            // its border and off the edit, so the window is picked; (12,100) is 2 pixels from the
            // left border and picks Group1; (35,85) falls on Edit1 and (20,15) on Label1.
            picks << pick(QPoint(110, 150)) << pick(QPoint(12, 100)) << pick(QPoint(35, 85))
                  << pick(QPoint(20, 15));
            // The group is picked again first, since the tracker belongs to the last pick, which
            // was Label1. The frame is 120 high and the tracker 125.
            groupTracker = (pick(QPoint(12, 100)), view->TrackerRect());
            pick(QPoint(20, 15));
            auto *hide = editor->findChild<QCheckBox *>(QStringLiteral("1020"));
            auto *editorReadOnly = editor->findChild<QCheckBox *>(QStringLiteral("1016"));
            labelReadOnlyEnabled = editorReadOnly->isEnabled();
            hide->click(); // Label1 hidden, then shown again: no entry is written for it
            hide->click();
            // The point lies in Grid1, which covers x 240 to 540 and y 50 to 250. Unlike the
            // label, a grid can be read-only, so the same box must now be enabled.
            pick(QPoint(300, 100));
            gridReadOnlyEnabled = editorReadOnly->isEnabled();
            hide->click();
            if (QString path = clientroad::ScreenshotPath(QStringLiteral("control-rights.png")); !path.isEmpty()) {
                editor->showNormal();
                editor->resize(820, 480);
                if (QTest::qWaitForWindowExposed(editor))
                    editor->grab().save(path);
            }
            // Closing the editor asks whether to save, and the Yes hands the control rights to the
            // rights manager. SelCtrlSet is therefore read only after close; it reaches the
            // database with the final save.
            prompt->answers.enqueue(platform::IDYES);
            editor->close();
            selCtrlSet = dialog->SelCtrlSet;

            // The new user's password, set without the old one.
            QTreeWidgetItem *zhang = findItem(userList, QStringLiteral("张三"), 1);
            if (!zhang)
                return failure = QStringLiteral("user not listed"), 0;
            zhang->setSelected(true);
            prompt->dialogs.enqueue([](QObject *object) {
                auto *password = qobject_cast<CPassWordModify *>(object);
                // For another user's password the box for the old one must be disabled. If it is
                // not, the dialog is cancelled and the missing 密码修改成功! shows up in the comparison
                // of the box texts.
                if (!password || password->findChild<QLineEdit *>(QStringLiteral("1012"))->isEnabled())
                    return 0;
                password->findChild<QLineEdit *>(QStringLiteral("1011"))->setText(QStringLiteral("abc"));
                password->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("abc"));
                password->findChild<QPushButton *>(QStringLiteral("1"))->click();
                return password->result();
            });
            dialog->findChild<QPushButton *>(QStringLiteral("1005"))->click();

            // The same name is typed again on purpose: the rename is refused as unchanged, and the
            // mode the dialog was opened with is kept for the check below.
            queueUserName(QStringLiteral("张三"), &renameMode);
            dialog->findChild<QPushButton *>(QStringLiteral("1006"))->click();

            // Answers the last question about saving, raised by closing the window. It covers the
            // read-only tick and the control rights set since the first save.
            prompt->answers.enqueue(platform::IDYES);
            dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
            return dialog->result();
        });
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_USER_RIGHTS));
        QVERIFY2(failure.isEmpty(), qPrintable(failure + u' ' + prompt->texts().join(u'/')));
        QVERIFY(boxesOffWithoutDepartment);
        QCOMPARE(rootChildren, QStringList{QStringLiteral("管理员部门")});
        QCOMPARE(moduleItems, QStringList({QStringLiteral("业务"), QStringLiteral("销售单"), QStringLiteral("库存")}));
        QCOMPARE(users00, QStringList{QStringLiteral("管理员")});
        QVERIFY(!ownDesignBoxEnabled);
        QCOMPARE(renameMode, 1);
        // The box texts follow the steps above: deleting the own account, two departments, the
        // name in use, the new user, leaving the department, closing the editor, the password, the
        // unchanged name and closing the window. An extra or missing question breaks the list.
        QCOMPARE(prompt->texts(),
                 QStringList({QStringLiteral("您不能删除您自己的帐户信息!"), QStringLiteral("创建新部门成功!"),
                              QStringLiteral("创建新部门成功!"), QStringLiteral("已有同名用户,请为新用户更改一个名称!"),
                              QStringLiteral("新用户创建成功,密码为619"),
                              QStringLiteral("当前用户权限数据已修改,是否保存?"), QStringLiteral("数据已更改,需要保存吗"),
                              QStringLiteral("密码修改成功!"),
                              QStringLiteral("新用户名与原用户名相同"), QStringLiteral("当前用户权限数据已修改,是否保存?")}));
        // A department's level is its parent's with one more digit, counted from 0: below 00 come
        // 000 and 001.
        QCOMPARE(query(QStringLiteral("select GroupName,GroupLevel,ParentLevel from UserOption order by GroupLevel")),
                 QStringList({QStringLiteral("管理员部门|00|0"), QStringLiteral("新部门1|000|00"),
                              QStringLiteral("新部门2|001|00")}));
        QCOMPARE(query(QStringLiteral("select UserName,GroupLevel,TheOption from UserList where GroupLevel='000'")),
                 QStringList{QStringLiteral("张三|000|") + CMd5Digest().HexDigest(QStringLiteral("abc"))});
        // Yes/no columns read as 1 for yes on both engines.
        const QString ctrlSet = QStringLiteral("<Data><CTRL Name=\"Grid1\" ReadOnly=\"0\" NoAdd=\"0\" "
                                               "NoDelete=\"0\" Disabled=\"0\" Hide=\"1\"></CTRL></Data>");
        // Ticking the window ticked the folder 业务 above it, which the window needs to open.
        QVERIFY(folderTicked);
        QVERIFY2(hintShown.contains(QStringLiteral("其上各级文件夹")), qPrintable(hintShown));
        // Exactly two rows may exist. A second row for 70000 would mean that the later change was
        // inserted instead of updating the stored one, and 库存, which was only looked at, has none.
        // The folder's line ends in '|' because its CtrlSet is empty.
        QCOMPARE(query(QStringLiteral("select GroupName,ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,"
                                      "Nodelete,CtrlSet from UserFuction where GroupLevel='000' order by ID")),
                 QStringList({QStringLiteral("新部门1|1|0|业务|0|1|0|0|0|"),
                              QStringLiteral("新部门1|70000|1|销售单|2|1|1|0|0|") + ctrlSet}));
        // The editor: the window first, then the controls in creation order, a container before
        // its children; the group frame is picked only near its border, its tracker 5 pixels lower.
        QCOMPARE(editorControls, QStringList({QString(), QStringLiteral("Label1"), QStringLiteral("Group1"),
                                              QStringLiteral("Edit1"), QStringLiteral("Grid1")}));
        QCOMPARE(picks, QStringList({QStringLiteral("销售窗口"), QStringLiteral("Group1"), QStringLiteral("Edit1"),
                                     QStringLiteral("Label1")}));
        QCOMPARE(groupTracker, QRect(10, 50, 200, 125));
        QVERIFY(!labelReadOnlyEnabled);
        QVERIFY(gridReadOnlyEnabled);
        QCOMPARE(selCtrlSet, ctrlSet);
    }

    // 数据权限 through the editor's command: a tree and a grid whose statements hold a filter
    // placeholder take a data right, the button following the pick; the conditions dialog gets
    // the columns of the table, or of the statement run with neutral parameters, and what it
    // hands back becomes the text of the control's CTRL element. A label and a grid without a
    // placeholder are refused; a cancelled dialog changes nothing.
    void dataRightsThroughTheEditorCommand()
    {
        prompt->boxes.clear();
        {
            CDbConnection db;
            QVERIFY(db.Open(kConnection));
            // No rows are needed, only the columns. Photo is there to show that a blob column is
            // offered for conditions as well.
            QVERIFY(db.Execute(QStringLiteral(
                "create table Stock(ID integer primary key, Name varchar(20), Qty int, Photo blob)")));
            auto window = design::Window(QStringLiteral("库存窗口"), 600, 300);
            window->Children.push_back(design::Label(QStringLiteral("Label9"), QRect(10, 10, 80, 20), QStringLiteral("库存")));
            window->Children.push_back(design::Tree(QStringLiteral("Tree1"), QStringLiteral("select * from Stock WhereFilter()"),
                                                    QStringLiteral("Stock"), QStringLiteral("ID"), QStringLiteral("ID"),
                                                    QStringLiteral("Name"), 3, QRect(10, 40, 150, 150)));
            auto filtered = design::Grid(QStringLiteral("Grid2"), 0, QRect(200, 40, 180, 150));
            // This grid names no table, so its columns can only come from the statement. Renaming
            // ID to Code and using Qty only in the condition makes that visible, and ?min needs a
            // value before the statement can run at all.
            filtered->Str2 = QStringLiteral("select ID as Code,Name from Stock where Qty>?min AndFilter()");
            window->Children.push_back(std::move(filtered));
            auto plain = design::Grid(QStringLiteral("Grid3"), 0, QRect(400, 40, 180, 150));
            // The opposite case: the table is known, but the statement has no place where a filter
            // could go, so the data right must be refused.
            plain->Str2 = QStringLiteral("select * from Stock");
            plain->Str3 = QStringLiteral("Stock");
            window->Children.push_back(std::move(plain));
            QVERIFY(clientroad::StoreDesign(db, 4464, *window));
        }
        QString failure = QStringLiteral("the rights manager did not open");
        QList<bool> buttonEnabled;
        bool buttonShown = true;
        QStringList handedIn, fieldLists, rightsAfter, stored;
        bool changedAfterCancel = true;
        QString selCtrlSet;
        // The dialog's answers: a condition on the first field, OK; then Cancel.
        const auto conditionAndOk = [&](QObject *object) {
            auto *dialog = qobject_cast<CDataPower *>(object);
            if (!dialog)
                return 0;
            // Recorded before anything is changed, so it holds what the editor handed in: nothing
            // the first time, the stored text the next.
            handedIn << dialog->CtrlName + u'|' + dialog->DataRight;
            fieldLists << dialog->FieldList;
            dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(0)); // clears the combos
            // The first entry is ID for the tree and Code for the grid. The combos are set only
            // after the tree item, whose selection would empty them again.
            dialog->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
            dialog->findChild<QComboBox *>(QStringLiteral("1003"))->setCurrentIndex(2); // "="
            dialog->findChild<QComboBox *>(QStringLiteral("1024"))->setCurrentText(QStringLiteral("7"));
            dialog->OnInsertCondition();
            dialog->OnOK();
            return dialog->result();
        };
        const auto cancel = [&](QObject *object) {
            auto *dialog = qobject_cast<CDataPower *>(object);
            if (!dialog)
                return 0;
            handedIn << dialog->CtrlName + u'|' + dialog->DataRight;
            fieldLists << dialog->FieldList;
            return int(QDialog::Rejected);
        };
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CPowerManage *>(object);
            if (!dialog)
                return 0;
            failure.clear();
            dialog->GroupTree()->setCurrentItem(findItem(dialog->GroupTree(), QStringLiteral("新部门1")));
            QTreeWidgetItem *stock = findItem(dialog->ModuleTree(), QStringLiteral("库存"));
            if (!stock)
                return failure = QStringLiteral("no module 库存"), 0;
            dialog->ModuleTree()->setCurrentItem(stock);
            dialog->findChild<QPushButton *>(QStringLiteral("1007"))->click();
            auto *editor = dialog->findChild<CAdvancedPowerFrm *>();
            if (!editor)
                return failure = QStringLiteral("no control rights editor"), 0;
            CAdvancedPowerView *view = editor->View();
            auto *button = editor->findChild<QPushButton *>(QStringLiteral("1003"));
            // The button is expected to be hidden even though it is enabled and disabled with the
            // pick, so the command is sent through OnCommand(1003) instead of a click.
            buttonShown = button->isVisible();
            // Label, tree, grid with a placeholder, grid without one.
            for (const QPoint point : {QPoint(20, 15), QPoint(50, 100), QPoint(250, 100), QPoint(450, 100)}) {
                view->PickControl(point);
                buttonEnabled << button->isEnabled();
                // These two controls are refused with a box and open no dialog, so none is queued;
                // one left in the queue would be taken by the next control's command.
                if (view->PickedName() == QLatin1String("Grid3") || view->PickedName() == QLatin1String("Label9")) {
                    view->OnCommand(1003);
                    continue;
                }
                // Each pass adds one condition. After both, the tree's text holds two ITEM
                // elements, which shows that the stored right was loaded and extended and not
                // replaced.
                for (int i = 0; i < 2; ++i) { // the second time the stored text is handed in
                    prompt->dialogs.enqueue(conditionAndOk);
                    view->OnCommand(1003);
                    // Collects the text after each pass, so stored holds Tree1 at 0 and 1 and
                    // Grid2 at 2 and 3. A control entered twice in the rights would make more than
                    // four.
                    for (const CtrlRight &right : view->Rights())
                        if (right.Name == view->PickedName())
                            stored << right.DataRight;
                }
            }
            // The loop ended on Grid3, which is refused; the cancel has to be tried on a control
            // that has a data right.
            view->PickControl(QPoint(50, 100));
            const QList<CtrlRight> before = view->Rights();
            // Saving first resets the changed state, so whatever IsChanged reports afterwards can
            // only come from the cancelled dialog.
            if (!view->SaveRights())
                return failure = QStringLiteral("not saved"), 0;
            prompt->dialogs.enqueue(cancel);
            view->OnCommand(1003);
            changedAfterCancel = view->IsChanged() || view->Rights().size() != before.size();
            for (const CtrlRight &right : view->Rights())
                rightsAfter << right.Name + u'|' + right.DataRight;
            selCtrlSet = dialog->SelCtrlSet;
            editor->close();
            // Queued for the question about saving when the window closes. The result is checked
            // through SelCtrlSet, read above, and not through the database.
            prompt->answers.enqueue(platform::IDNO);
            dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
            return dialog->result();
        });
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_USER_RIGHTS));
        QVERIFY2(failure.isEmpty(), qPrintable(failure + u' ' + prompt->texts().join(u'/')));
        QVERIFY(!buttonShown);
        QCOMPARE(buttonEnabled, QList<bool>({false, true, true, false}));
        const QString refused = QStringLiteral("该控件不具备设置数据权限的条件,不能设置数据权限");
        QCOMPARE(prompt->texts().count(refused), 2);
        QCOMPARE(stored.size(), 4);
        // The fifth entry is the cancelled dialog, which was handed the tree's text with both
        // conditions. The indexes of fieldLists below match this list: 0 is the tree's first
        // opening and 2 the grid's.
        QCOMPARE(handedIn, QStringList({QStringLiteral("Tree1|"), QStringLiteral("Tree1|") + stored.at(0),
                                        QStringLiteral("Grid2|"), QStringLiteral("Grid2|") + stored.at(2),
                                        QStringLiteral("Tree1|") + stored.at(1)}));
        QVERIFY2(stored.at(0).contains(QStringLiteral("Field=\"ID\"")), qPrintable(stored.at(0)));
        QCOMPARE(stored.at(1).count(QStringLiteral("<ITEM")), 2);
        QVERIFY2(stored.at(2).contains(QStringLiteral("Field=\"CODE\"")), qPrintable(stored.at(2)));
        // The table's columns for the tree; the statement's own (renamed) columns for the grid.
        QVERIFY2(fieldLists.at(0).startsWith(QStringLiteral("<Contents><ITEM TYPE=\"")), qPrintable(fieldLists.at(0)));
        for (const QString &column : {QStringLiteral(">ID<"), QStringLiteral(">Name<"), QStringLiteral(">Qty<"),
                                      QStringLiteral(">Photo<")})
            QVERIFY2(fieldLists.at(0).contains(column, Qt::CaseInsensitive), qPrintable(fieldLists.at(0)));
        QVERIFY2(fieldLists.at(2).contains(QStringLiteral(">Code<"), Qt::CaseInsensitive)
                     && !fieldLists.at(2).contains(QStringLiteral(">Qty<"), Qt::CaseInsensitive),
                 qPrintable(fieldLists.at(2)));
        QVERIFY(!changedAfterCancel);
        QCOMPARE(rightsAfter, QStringList({QStringLiteral("Tree1|") + stored.at(1), QStringLiteral("Grid2|") + stored.at(3)}));
        // Only a data right: all five flags 0, the data right as the element's text.
        QVERIFY2(selCtrlSet.startsWith(QStringLiteral("<Data><CTRL Name=\"Tree1\" ReadOnly=\"0\" NoAdd=\"0\" "
                                                      "NoDelete=\"0\" Disabled=\"0\" Hide=\"0\">&lt;")),
                 qPrintable(selCtrlSet));
        QVERIFY2(selCtrlSet.contains(QStringLiteral("<CTRL Name=\"Grid2\"")), qPrintable(selCtrlSet));
    }

    // A user of a sub-department sees his department and those below it only, cannot reset the
    // rights, change his own department's design right or delete it.
    void subDepartmentSeesItsSubtree()
    {
        prompt->boxes.clear();
        const QString level = g_strUserLevel, parent = g_strParentLevel;
        // The level of 新部门1 takes the place of the administrator's while the window is open. The
        // window then has to treat that department as the user's own.
        g_strUserLevel = QStringLiteral("000");
        g_strParentLevel = QStringLiteral("00");
        QStringList shown;
        bool resetShown = true, designBoxEnabled = true;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CPowerManage *>(object);
            if (!dialog)
                return 0;
            // Walks the whole tree, so a department outside the user's own branch would be found
            // at any depth. 管理员部门 above it and 新部门2 beside it must both be missing.
            for (QTreeWidgetItemIterator it(dialog->GroupTree()); *it; ++it)
                shown << (*it)->text(0);
            resetShown = dialog->findChild<QPushButton *>(QStringLiteral("3"))->isVisibleTo(dialog);
            dialog->GroupTree()->setCurrentItem(findItem(dialog->GroupTree(), QStringLiteral("新部门1")));
            designBoxEnabled = dialog->findChild<QCheckBox *>(QStringLiteral("1016"))->isEnabled();
            prompt->menuChoices.enqueue(QStringLiteral("删除选中部门"));
            rightClick(dialog->GroupTree());
            dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
            return dialog->result();
        });
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_USER_RIGHTS));
        g_strUserLevel = level;
        g_strParentLevel = parent;
        QCOMPARE(shown, QStringList({g_strMainCaption, QStringLiteral("新部门1")}));
        QVERIFY(!resetShown);
        QVERIFY(!designBoxEnabled);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("您不能删除自己所在的部门")});
        // The box alone does not prove the refusal; the department's row must still be there.
        QCOMPARE(query(QStringLiteral("select count(*) from UserOption where GroupLevel='000'")),
                 QStringList{QStringLiteral("1")});
    }

    // Without the design right: the old password must be right and the new one typed twice alike;
    // the login digest becomes the new one.
    void ownPasswordWithoutTheDesignRight()
    {
        prompt->boxes.clear();
        const int mayDesign = g_nMayDesign;
        // With this at 0 the same toolbar button opens the password dialog instead of the rights
        // manager.
        g_nMayDesign = 0;
        const QString newDigest = CMd5Digest().HexDigest(QStringLiteral("xyz"));
        bool oldBoxEnabled = false;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CPassWordModify *>(object);
            if (!dialog)
                return 0;
            oldBoxEnabled = dialog->findChild<QLineEdit *>(QStringLiteral("1012"))->isEnabled();
            // All three attempts go into the same dialog, which stays open after a refusal. Every
            // field is filled again each time, so none depends on what the last attempt left
            // behind.
            const auto attempt = [dialog](const char *old, const char *fresh, const char *repeat) {
                dialog->findChild<QLineEdit *>(QStringLiteral("1012"))->setText(QString::fromUtf8(old));
                dialog->findChild<QLineEdit *>(QStringLiteral("1011"))->setText(QString::fromUtf8(fresh));
                dialog->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QString::fromUtf8(repeat));
                dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            };
            // Each attempt gets one step further: 618 is not the old password, then 619 is right
            // but xyz and xy differ, and the third passes both checks.
            attempt("618", "xyz", "xyz");
            attempt("619", "xyz", "xy");
            attempt("619", "xyz", "xyz");
            return dialog->result();
        });
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_USER_RIGHTS));
        g_nMayDesign = mayDesign;
        QVERIFY(oldBoxEnabled);
        QCOMPARE(prompt->texts(), QStringList({QStringLiteral("源密码不正确!"), QStringLiteral("两次输入密码不一致!"),
                                               QStringLiteral("密码修改成功!")}));
        // The digest must change in both places, in the login the running client keeps and in the
        // user's row, or the two would no longer agree.
        QCOMPARE(GetStoredLogin().PasswordDigest, newDigest);
        QCOMPARE(query(QStringLiteral("select TheOption from UserList where UserName='管理员'")),
                 QStringList{newDigest});
    }

    // With the program's own prompt, the real pop-up menu and the real message box: one
    // "增加下级部门" makes one department, and confirming its box makes no other.
    void oneDepartmentPerMenuCommand()
    {
        const QString countSql =
            QStringLiteral("select count(*) from UserOption where GroupName like '新部门%'");
        // The count is compared with the one before, so the test does not depend on how many
        // departments the earlier slots made. With two present it expects three.
        const QStringList before = query(countSql);
        QStringList boxes;
        QStringList added;
        QString failure = QStringLiteral("the rights manager did not open");
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CPowerManage *>(object);
            if (!dialog)
                return 0;
            CTreeCtr *groups = dialog->GroupTree();
            QTreeWidgetItem *admins = findItem(groups, QStringLiteral("管理员部门"));
            if (!admins)
                return failure = QStringLiteral("no 管理员部门"), 0;
            failure.clear();
            const int children = admins->childCount();
            groups->setCurrentItem(admins);
            {
                platform::WidgetPrompt real;
                // The scripted prompt is replaced only inside this block. It has to be put back
                // before the block ends, as real is destroyed there and the client would be left
                // with a dangling pointer.
                platform::setPrompt(&real);
                InterfaceWatch watch;
                // The choice is made after the watch's look: the box it opens needs the next one.
                watch.onMenu = [](QMenu *menu) {
                    // Queued, so the choice is made from the menu's own event loop after the
                    // callback has returned. With the menu as context object, the call is dropped
                    // if the menu is destroyed first.
                    QMetaObject::invokeMethod(menu, [menu] {
                        for (QAction *action : menu->actions())
                            if (menu->isVisible() && action->text() == QStringLiteral("增加下级部门")) {
                                menu->setActiveAction(action);
                                QTest::keyClick(menu, Qt::Key_Return);
                                return;
                            }
                    }, Qt::QueuedConnection);
                };
                // A menu closed before the choice (by a late activation change of the windows
                // around it) made nothing: the click is repeated until a command ran.
                for (int attempt = 0; attempt < 100 && watch.boxes.isEmpty(); ++attempt)
                    rightClick(groups);
                // Copied before the watch goes out of scope at the end of the block.
                boxes = watch.boxes;
                platform::setPrompt(prompt.get());
            }
            // New departments are appended, so the children from the old count onwards are the
            // ones this command made. Two of them would mean that the command ran twice.
            for (int i = children; i < admins->childCount(); ++i)
                added << admins->child(i)->text(0);
            dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
            return dialog->result();
        });
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_USER_RIGHTS));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(boxes, QStringList{QStringLiteral("创建新部门成功!")});
        QCOMPARE(added.size(), 1);
        QCOMPARE(query(countSql), QStringList{QString::number(before.value(0).toInt() + 1)});
    }

    void cleanupTestCase()
    {
        // Queued before the frame is closed, for a question the closing may ask. ExitInstance
        // comes last, when the frame has been told to close.
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
    }
};

// QTEST_MAIN creates the QApplication before the test object, which the CClientApp member and the
// widgets need.
QTEST_MAIN(TestRightsRoad)
#include "tst_rightsroad.moc"
