// Editing the module tree from the node buttons' menu on a seeded SQLite system database:
// which items each node offers, insert, delete, copy and paste, rename, and what the tree shows
// after a design was saved.
#include "admin/core/SystemDatabase.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/CDlgFile1.h"
#include "data/CLocalDataService.h"
#include "data/ConnectUdl.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "designer/CModifyPar.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "navigation/NodeIcons.h"
#include "navigation/WindowDesignerOpener.h"
#include "shell/CMainFrame.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// The file name is relative, so it means the sys.dvi that init() creates in the temporary home.
// The gateway and the helpers below use this one string and so work on the same database.
const QString kTreeDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// The name goes between the quotes unescaped and before the last arg(), so it must hold neither an
// apostrophe nor "%4". For example, modelRow(7, 3, "乙", 2) ends in values(7,3,'乙',2).
QString modelRow(int id, int parent, const char *name, int type)
{
    return QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(%1,%2,'%3',%4)")
        .arg(id).arg(parent).arg(QString::fromUtf8(name)).arg(type);
}

// The search is recursive, so items inside submenus count too. Separators and entries that only
// open a submenu are left out. The order follows the object tree, so callers sort before
// comparing.
QStringList disabledItems(QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->findChildren<QAction *>())
        if (!action->isEnabled() && !action->isSeparator() && !action->menu())
            out << action->text();
    return out;
}

// An id of 0 stands for "no icon" and matches only a null pixmap. Other ids are compared as
// images, pixel by pixel, because QPixmap has no equality operator.
bool sameIcon(const QPixmap &a, int id)
{
    return id == 0 ? a.isNull() : a.toImage() == NodeIconPixmap(id).toImage();
}

// A node edit that the service refuses.
void refuseEdit(CLocalDataService &, CSendData &, CGetData &reply, const SessionContext &)
{
    // Only the status is set and no statement runs, so the seeded rows stay as they were.
    reply.Status = 0;
}

} // namespace

// Each test, and each data row of one, runs between its own init() and cleanup() on a fresh
// database. A test seeds rows, queues its scripted answers, picks a menu item through choose(),
// then checks both the buttons in the view and the stored rows.
class TestTreeEditing : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CLumoView> view;
    std::unique_ptr<ScriptedPrompt> prompt;

    // QVERIFY returns only from the function it stands in. A failure here marks the test as
    // failed, but the calling test goes on with its next line.
    void seed(const QStringList &statements)
    {
        CDbConnection db;
        QVERIFY(db.Open(kTreeDb));
        for (const QString &sql : statements)
            QVERIFY2(db.Execute(sql), qPrintable(sql));
        // The inserts bypass the view, so the tree has to be loaded after them; before that,
        // node() has no buttons for the new rows.
        view->LoadModuleTree();
    }
    // Reads over a connection of its own, so it shows what was stored and not what the tree holds.
    // Fields are joined with "|", as in "8|0|新节点|0". A failed open or query gives an empty list,
    // which fails any comparison with expected rows.
    QStringList rows(const QString &sql)
    {
        CDbConnection db;
        CADORecordset rs(&db);
        QStringList out;
        if (!db.Open(kTreeDb) || !rs.OpenQuery(sql))
            return out;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                fields << rs.GetFieldTextAt(i, 0, 0);
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    // Stores an empty window design as the node's ShowObject.
    void storeDesign(int id)
    {
        CDbConnection db;
        QVERIFY(db.Open(kTreeDb));
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id)));
        CDlgFile1 root;
        root.Kind = 0;
        root.Int5 = 2;
        rs.Edit();
        QVERIFY(rs.SetFieldObject(&root, QStringLiteral("ShowObject")) && rs.Update());
    }
    // Id 0 means the root, which has no row in model and is the first entry of NodeButtons.
    CStaticBtn *node(int id) { return id == 0 ? view->NodeButtons.first() : view->FindNodeButton(id); }
    // Picks an item of the node's menu and runs what it posted.
    void choose(int id, const QString &item)
    {
        // The choice is queued before the menu opens, since the menu takes it from there. Answers
        // and dialogs that the chosen item will ask for must likewise be queued before choose() is
        // called, because the item runs inside it.
        prompt->menuChoices.enqueue(item);
        node(id)->OnRButtonDown();
        QCoreApplication::sendPostedEvents();
    }

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        // Set before anything opens the database, whose name is relative.
        g_process.ProgramDir = home->path();
        g_nNetSign = 0;
        g_nMayDesign = 1;
        QVERIFY(CreateAccessDatabase(home->file(QStringLiteral("sys.dvi"))));
        WriteConnectUdl(kTreeDb);
        frame = std::make_unique<CMainFrame>();
        QVERIFY(frame->DataGateway().OpenLocalDatabase());
        // The request functions get a plain pointer to a gateway that the frame owns, so cleanup()
        // clears it before the frame goes.
        SetRequestGateway(&frame->DataGateway());
        view = std::make_unique<CLumoView>(frame.get());
        view->resize(1000, 700);
        prompt = std::make_unique<ScriptedPrompt>();
    }
    void cleanup()
    {
        // Takes things down in the reverse order of init(): the view was built on the frame and
        // goes before it. The design right is a global that outlives the fixture, so it is put
        // back to 0 as well.
        prompt.reset();
        view.reset();
        SetRequestGateway(nullptr);
        frame.reset();
        g_nMayDesign = 0;
    }

    // The items a node's menu leaves disabled, by its own type, its parent's and the right.
    void menuItems_data()
    {
        QTest::addColumn<int>("ownType");
        // A value of -1 is no node type: menuItems() then seeds node 5 alone, directly under the
        // root. A value of 0 seeds a real parent of type 0, which is why the two plain rows expect
        // different items.
        QTest::addColumn<int>("parentType");
        QTest::addColumn<int>("mayDesign");
        QTest::addColumn<QStringList>("disabled");
        const QString insert = QStringLiteral("插入子项目"), rename = QStringLiteral("重命名"),
                      window = QStringLiteral("窗口设计"), report = QStringLiteral("报表设计");
        QTest::newRow("window") << 2 << 0 << 1 << QStringList{report};
        QTest::newRow("collection window") << 3 << 2 << 1 << QStringList{insert, report};
        QTest::newRow("report") << 4 << 0 << 1 << QStringList{insert, window};
        QTest::newRow("plain under plain") << 0 << 0 << 1 << QStringList{report};
        QTest::newRow("plain under window") << 0 << 2 << 1 << QStringList{insert};
        QTest::newRow("plain under collection") << 0 << 3 << 1 << QStringList{insert, rename, window, report};
        QTest::newRow("plain top-level") << 0 << -1 << 1 << QStringList{};
        // The same node as in the "window" row. 窗口设计 is missing from the list because it stays
        // enabled without the right; it is refused only when run, as designWindowNeedsTheRight()
        // checks.
        QTest::newRow("no design right")
            << 2 << 0 << 0
            << QStringList{insert, QStringLiteral("复制项目"), QStringLiteral("粘贴项目"),
                           QStringLiteral("删除项目"), rename, report};
    }
    void menuItems()
    {
        QFETCH(int, ownType);
        QFETCH(int, parentType);
        QFETCH(int, mayDesign);
        QFETCH(QStringList, disabled);
        QStringList model{modelRow(5, 0, "节点", ownType)};
        if (parentType >= 0)
            model = {modelRow(1, 0, "上级", parentType), modelRow(5, 1, "节点", ownType)};
        seed(model);
        // Has to come before the menu is built, because the items are enabled or disabled at that
        // point.
        g_nMayDesign = mayDesign;
        std::unique_ptr<QMenu> menu(node(5)->BuildContextMenu());
        QStringList shown = disabledItems(menu.get());
        shown.sort();
        disabled.sort();
        QCOMPARE(shown, disabled);
    }

    void insertUnderTheRoot()
    {
        seed({modelRow(3, 0, "甲", 0), modelRow(7, 3, "乙", 2)});
        choose(0, QStringLiteral("插入子项目"));
        // The highest seeded id is 7, on a node that is not under the root, and the new row is
        // expected to get 8.
        QCOMPARE(rows(QStringLiteral("select ID,ParentID,NodeName,NodeType from model where ID=8")),
                 QStringList{QStringLiteral("8|0|新节点|0")});
        CStaticBtn *added = node(8);
        QVERIFY(added);
        QCOMPARE(added->text(), QStringLiteral("新节点"));
        QCOMPARE(added->Level, 1);
        // A child of a window that is not shown reports isVisible() as false, so visibility is
        // demanded only when the view itself is visible.
        QVERIFY(added->isVisible() || !view->isVisible());
        QVERIFY(sameIcon(added->ClosedIcon, IDI_NODE_CLOSED) && sameIcon(added->OpenIcon, IDI_NODE_OPEN));
    }

    // The subtree's ids go children first; a refused delete leaves every type as it was.
    void deleteSubtree()
    {
        seed({modelRow(5, 0, "五", 0), modelRow(7, 5, "七", 2), modelRow(9, 7, "九", 3),
              modelRow(8, 5, "八", 2), modelRow(4, 0, "四", 0)});
        QList<QPair<CStaticBtn *, int>> before;
        // Node 5 has the children 7 and 8, and 7 has the child 9. So 9 comes before 7, then 8, and
        // 5 itself last; node 4 lies outside.
        QCOMPARE(view->CollectSubtreeIds(node(5), &before), QStringLiteral("9;7;8;5"));
        // Writes back the types recorded during the collecting, so that the deletes below start
        // from the seeded ones.
        for (const auto &[button, type] : before)
            button->NodeType = type;

        CLocalDataService &service = frame->DataGateway().DataService();
        const RequestHandler original = service.Handler(REQ_EDIT_MODEL_NODE);
        service.SetHandler(REQ_EDIT_MODEL_NODE, refuseEdit);
        prompt->answers.enqueue(platform::IDYES);
        choose(5, QStringLiteral("删除项目"));
        // The real handler must be back before the second delete, which is expected to reach the
        // database.
        service.SetHandler(REQ_EDIT_MODEL_NODE, original);
        QCOMPARE(node(7)->NodeType, 2);
        QCOMPARE(node(9)->NodeType, 3);
        QCOMPARE(node(5)->NodeType, 0);

        prompt->answers.enqueue(platform::IDYES);
        choose(5, QStringLiteral("删除项目"));
        QCOMPARE(rows(QStringLiteral("select ID from model order by ID")), QStringList{QStringLiteral("4")});
        // The root and node 4 remain.
        QCOMPARE(view->NodeButtons.size(), 2);
        QCOMPARE(prompt->boxes.last().text, QStringLiteral("确实要删除当前节点吗?"));
    }

    void copyAndPaste()
    {
        seed({modelRow(1, 0, "窗口", 2), modelRow(2, 0, "空", 0)});
        storeDesign(1);
        choose(2, QStringLiteral("粘贴项目"));
        QCOMPARE(prompt->texts().last(), QStringLiteral("您没有复制节点"));
        choose(1, QStringLiteral("复制项目"));
        QCOMPARE(view->CopiedNodeId, 1);
        choose(2, QStringLiteral("粘贴项目"));
        QCOMPARE(prompt->texts().last(), QStringLiteral("复制成功"));
        // Pasting gives the target the type of the copied node: node 2 goes from 0 to 2, on its
        // button and in its row.
        QCOMPARE(node(2)->NodeType, 2);
        QVERIFY(sameIcon(node(2)->ClosedIcon, IDI_NODE_WINDOW) && node(2)->OpenIcon.isNull());
        QCOMPARE(rows(QStringLiteral("select NodeType from model where ID=2")), QStringList{QStringLiteral("2")});
        // The paste before used up the copy, so this one gets the same message as a paste with
        // nothing copied.
        choose(2, QStringLiteral("粘贴项目"));
        QCOMPARE(prompt->texts().last(), QStringLiteral("您没有复制节点"));
    }

    // The entry dialog refuses an empty name and keeps spaces; the node takes the new name.
    void rename()
    {
        seed({modelRow(1, 0, "旧名", 2)});
        // Returning 0 means the dialog was rejected, so an unexpected dialog or initial text ends
        // the rename and the checks below fail. The first OnOK() is refused for the empty text and
        // leaves the dialog usable; the second accepts " a ".
        prompt->dialogs.enqueue([this](QObject *dialog) {
            auto *entry = dialog->findChild<QLineEdit *>(QStringLiteral("1000"));
            auto *modify = qobject_cast<CModifyPar *>(dialog);
            if (!entry || !modify || entry->text() != QStringLiteral("旧名"))
                return 0;
            entry->setText(QString());
            modify->OnOK();
            entry->setText(QStringLiteral(" a "));
            modify->OnOK();
            return modify->result();
        });
        choose(1, QStringLiteral("重命名"));
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("数据不能为空")});
        QCOMPARE(node(1)->text(), QStringLiteral(" a "));
        // The data service stores element texts trimmed.
        QCOMPARE(rows(QStringLiteral("select NodeName from model where ID=1")), QStringList{QStringLiteral("a")});

        // An accepted empty name is refused before anything is sent.
        node(1)->setText(QString());
        // Accepts without calling OnOK(), so the dialog's own check for empty text is passed over
        // and the one made after the dialog has to answer.
        prompt->dialogs.enqueue([](QObject *) { return int(QDialog::Accepted); });
        choose(1, QStringLiteral("重命名"));
        QCOMPARE(prompt->texts().last(), QStringLiteral("您没有输入新名称"));
        QCOMPARE(rows(QStringLiteral("select NodeName from model where ID=1")), QStringList{QStringLiteral("a")});
    }

    // 窗口设计 goes to the installed opener only with the design right.
    void designWindowNeedsTheRight()
    {
        seed({modelRow(1, 0, "窗口", 2)});
        QList<int> opened;
        // The opener captures a local list by reference, so it must be removed again before the
        // test function ends.
        SetWindowDesignerOpener([&opened](const CStaticBtn &button) { opened << button.NodeId; });
        g_nMayDesign = 0;
        node(1)->OnDesignWindow();
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("您没有管理员权限,不能进行该操作!")});
        g_nMayDesign = 1;
        choose(1, QStringLiteral("窗口设计"));
        SetWindowDesignerOpener(nullptr);
        QCOMPARE(opened, QList<int>{1});
    }

    // The designer learns the parent's type of a designed window too (a window pasted under a
    // data window may still become one of its collection windows), also in a freshly loaded tree.
    void designWindowKnowsTheParentType()
    {
        seed({modelRow(1, 0, "销售", 0), modelRow(2, 1, "订单", 2), modelRow(3, 2, "订单查看", 2)});
        QList<int> parentTypes;
        SetWindowDesignerOpener([&parentTypes](const CStaticBtn &button) { parentTypes << button.ParentNodeType; });
        choose(3, QStringLiteral("窗口设计"));
        choose(2, QStringLiteral("窗口设计"));
        SetWindowDesignerOpener(nullptr);
        // Node 3 is opened first and its parent 2 has type 2; then node 2, whose parent 1 has type
        // 0.
        QCOMPARE(parentTypes, (QList<int>{2, 0}));
    }

    // After a save the node's button shows the saved type, only while the tree is the view.
    void savedNodeButton_data()
    {
        QTest::addColumn<int>("windowType");
        QTest::addColumn<bool>("treeActive");
        QTest::addColumn<int>("closed");
        // An icon of 0 expects no open icon, which holds for every row but "never set", where type
        // 0 brings the closed and open pair.
        QTest::addColumn<int>("open");
        QTest::newRow("window") << 2 << true << IDI_NODE_WINDOW << 0;
        QTest::newRow("hidden window") << 5 << true << IDI_NODE_WINDOW << 0;
        QTest::newRow("collection") << 3 << true << IDI_NODE_COLLECTION << 0;
        QTest::newRow("never set") << 0 << true << IDI_NODE_CLOSED << IDI_NODE_OPEN;
        QTest::newRow("another view") << 2 << false << IDI_NODE_REPORT << 0;
    }
    void savedNodeButton()
    {
        QFETCH(int, windowType);
        QFETCH(bool, treeActive);
        QFETCH(int, closed);
        QFETCH(int, open);
        // The node starts as a report (type 4), a type none of the rows saves, so a button that
        // was not updated cannot pass for an updated one.
        seed({modelRow(1, 0, "报表", 4)});
        QWidget otherView;
        QCOMPARE(UpdateSavedNodeButton(treeActive ? static_cast<QWidget *>(view.get()) : &otherView,
                                       1, windowType),
                 treeActive);
        QCOMPARE(node(1)->NodeType, treeActive ? windowType : 4);
        QVERIFY(sameIcon(node(1)->ClosedIcon, closed));
        QVERIFY(sameIcon(node(1)->OpenIcon, open));
    }
};

// Supplies main() with an application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTreeEditing)
#include "tst_treeediting.moc"
