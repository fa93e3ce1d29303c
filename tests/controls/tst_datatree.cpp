// The data-bound tree in real panels of both hosts over a real SQLite system database: levels
// loaded one request at a time, parent conditions on number and text keys (O'Brien among them),
// adding and editing through a designed collection window, deleting a branch, the root refused,
// rights, the selection messages and the rebuild command.
#include "controls/CEditCh.h"
#include "controls/CTreeCtrlCh.h"
#include "controls/ControlContract.h"
#include "data/CDataGateway.h"
#include "data/CLocalDataService.h"
#include "data/RequestCode.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/HostedPanel.h"

#include <QMenu>
#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(HostedPanel::Host)

namespace {

using Host = HostedPanel::Host;

// Counts the level requests that reach the data service.
int g_levelRequests = 0;
RequestHandler g_levelHandler = nullptr;
void countingLevelHandler(CLocalDataService &service, CSendData &request, CGetData &reply,
                          const SessionContext &session)
{
    ++g_levelRequests;
    g_levelHandler(service, request, reply, session);
}

// The tree over table Dept: number keys (ADO 3) or text keys (ADO 202).
std::unique_ptr<CDlgFile1> treeWindow(bool textKeys, const QString &messages = QString())
{
    auto root = design::Window(QStringLiteral("W"), 600, 400);
    auto tree = design::Control(21, QStringLiteral("Tree"), QRect(10, 10, 250, 300));
    tree->Str2 = QStringLiteral("select ID,PID,NAME,DEPT from %1 WhereFilter() order by NAME")
                     .arg(textKeys ? "DeptT" : "Dept");
    tree->Str3 = textKeys ? QStringLiteral("DeptT") : QStringLiteral("Dept");
    tree->Str4 = QStringLiteral("全部");
    tree->Str5 = QStringLiteral("ID");
    tree->Str6 = QStringLiteral("PID");
    tree->Str7 = QStringLiteral("NAME");
    tree->Str8 = QStringLiteral("ID");
    tree->Str9 = QStringLiteral("部门-8");
    tree->Str10 = QStringLiteral("部门-8");
    tree->Str11 = messages;
    tree->Int5 = tree->Int6 = textKeys ? 202 : 3;
    root->Children.push_back(std::move(tree));
    root->Children.push_back(design::Control(3, QStringLiteral("Picked"), QRect(300, 10, 120, 22)));
    return root;
}

// The collection window's answer: the named controls take the values and the window is confirmed.
std::function<int(QObject *)> confirmWith(const QList<std::pair<QString, QString>> &values)
{
    return [values](QObject *d) {
        auto *w = static_cast<CMyLog *>(d);
        for (const auto &[name, value] : values) {
            MessageArgs args;
            args.Target = name;
            args.Value = value;
            SendMessage(w, WM_SENDTOWND, MT_SET_VALUE, LPARAM(&args));
        }
        MessageArgs ok;
        SendMessage(w, WM_DATACHANGE, MT_OK, LPARAM(&ok));
        return w->result();
    };
}

QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

QTreeWidgetItem *childNamed(QTreeWidgetItem *item, const QString &text)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return item->child(i);
    return nullptr;
}

} // namespace

class TestDataTree : public QObject, public PanelCase {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(startCase());
        for (const char *sql : {
                 "create table Dept(ID int primary key, PID int, NAME varchar(20), DEPT int)",
                 "insert into Dept values(1,0,'总部',5),(2,1,'O''Brien',5),(3,2,'一组',7),"
                 "(4,0,'分部',7),(5,2,'二组',7)",
                 "create table DeptT(ID varchar(20) primary key, PID varchar(20), NAME varchar(20), "
                 "DEPT int)",
                 "insert into DeptT values('A','','总部',5),('O''Brien','A','O''Brien',5),"
                 "('C','O''Brien','一组',7),('D','','分部',7),('E','O''Brien','二组',7)",
             })
            QVERIFY2(db->execute(QString::fromUtf8(sql)), sql);
        // The add and edit window: a collection window with the name.
        auto dialog = design::Window(QStringLiteral("部门"), 300, 120, 3);
        dialog->Children.push_back(design::Control(3, QStringLiteral("ID"), QRect(10, 10, 120, 22)));
        dialog->Children.push_back(design::Control(3, QStringLiteral("NAME"), QRect(10, 40, 120, 22)));
        QVERIFY(db->storeDesign(8, *dialog, 3));
        CLocalDataService &service = db->gateway().DataService();
        g_levelHandler = service.Handler(REQ_QUERY_BY_KEYS);
        service.SetHandler(REQ_QUERY_BY_KEYS, countingLevelHandler);
        g_levelRequests = 0;
    }
    void cleanup() { finishCase(); }

    void levelsLoadOnExpansion_data()
    {
        QTest::addColumn<Host>("host");
        QTest::addColumn<bool>("textKeys");
        for (Host host : {HostedPanel::Sheet, HostedPanel::Popup})
            for (bool text : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 keys")
                                             .arg(host == HostedPanel::Sheet ? "tab" : "pop-up",
                                                  text ? "text" : "number")))
                    << host << text;
    }
    void levelsLoadOnExpansion()
    {
        QFETCH(Host, host);
        QFETCH(bool, textKeys);
        HostedPanel panel(*db, host, *treeWindow(textKeys));
        QVERIFY(panel.isValid());
        auto *tree = panel.control<CTreeCtrlCh>(QStringLiteral("Tree"));
        QVERIFY(tree);
        QCOMPARE(g_levelRequests, 1);
        QTreeWidgetItem *root = tree->RootItem();
        QCOMPARE(root->text(0), QStringLiteral("全部"));
        QCOMPARE(childTexts(root), (QStringList{"分部", "总部"}));
        // "..." only under records that have children.
        QTreeWidgetItem *head = childNamed(root, QStringLiteral("总部"));
        QCOMPARE(childTexts(head), QStringList{"..."});
        QCOMPARE(childNamed(root, QStringLiteral("分部"))->childCount(), 0);

        head->setExpanded(true);
        QCOMPARE(g_levelRequests, 2);
        QCOMPARE(childTexts(head), QStringList{"O'Brien"});
        // The children of O'Brien: its key goes into the level condition as a literal.
        QTreeWidgetItem *brien = head->child(0);
        brien->setExpanded(true);
        QCOMPARE(g_levelRequests, 3);
        QCOMPARE(childTexts(brien), (QStringList{"一组", "二组"}));
        // A loaded level is not loaded again.
        head->setExpanded(false);
        head->setExpanded(true);
        QCOMPARE(g_levelRequests, 3);
        // Node keys: a text key quoted with its apostrophe doubled, a number bare.
        QCOMPARE(tree->NodeKeyValueList({{QStringLiteral("NAME"), QStringLiteral("x")},
                                         {QStringLiteral("ID"), textKeys ? QStringLiteral("O'Brien")
                                                                         : QStringLiteral("2")}}),
                 textKeys ? QStringLiteral("'O''Brien'") : QStringLiteral("2"));
    }

    void addEditDeleteAndTheRoot()
    {
        HostedPanel panel(*db, HostedPanel::Sheet, *treeWindow(true));
        auto *tree = panel.control<CTreeCtrlCh>(QStringLiteral("Tree"));
        QVERIFY(tree);
        QTreeWidgetItem *head = childNamed(tree->RootItem(), QStringLiteral("总部"));
        head->setExpanded(true);
        QTreeWidgetItem *brien = head->child(0);
        brien->setExpanded(true);

        // Add under O'Brien: the collection window gives the name, the record gets PID O'Brien.
        tree->setCurrentItem(brien);
        prompt->dialogs.enqueue(confirmWith({{QStringLiteral("ID"), QStringLiteral("F")},
                                             {QStringLiteral("NAME"), QStringLiteral("三组")}}));
        tree->OnAddChild();
        QVERIFY(prompt->dialogs.isEmpty());
        CADORecordset rs(&db->db());
        QVERIFY(rs.OpenQuery(QStringLiteral("select PID from DeptT where NAME='三组'")));
        QCOMPARE(rs.GetRecordCount(), 1);
        QCOMPARE(rs.GetFieldTextAt(0, 2, 0), QStringLiteral("O'Brien"));
        QCOMPARE(brien->childCount(), 3);

        // Edit O'Brien: the row is updated, the node shows the stored record and keeps it.
        prompt->dialogs.enqueue(confirmWith({{QStringLiteral("NAME"), QStringLiteral("奥布莱恩")}}));
        tree->OnEditNode();
        QVERIFY(prompt->dialogs.isEmpty());
        QVERIFY(rs.OpenQuery(QStringLiteral("select NAME from DeptT where ID='O''Brien'")));
        QCOMPARE(rs.GetFieldTextAt(0, 2, 0), QStringLiteral("奥布莱恩"));
        QCOMPARE(brien->text(0), QStringLiteral("奥布莱恩"));
        QCOMPARE(tree->NodeFieldValue(brien, QStringLiteral("NAME")), QStringLiteral("奥布莱恩"));
        QCOMPARE(tree->NodeFieldValue(brien, QStringLiteral("ID")), QStringLiteral("O'Brien"));

        // The root: delete and edit are refused with a clear text; nothing is sent or emptied.
        tree->setCurrentItem(tree->RootItem());
        prompt->answers.enqueue(platform::IDYES);
        tree->OnDeleteNode();
        tree->OnEditNode();
        QCOMPARE(prompt->texts(), (QStringList{"根节点不对应任何记录，不能删除",
                                               "根节点不对应任何记录，不能编辑"}));
        QCOMPARE(tree->RootItem()->childCount(), 2);
        prompt->answers.clear();

        // Delete O'Brien: the branch goes from the table and from the tree.
        tree->setCurrentItem(brien);
        prompt->answers.enqueue(platform::IDYES);
        tree->OnDeleteNode();
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID from DeptT order by ID")));
        QCOMPARE(rs.GetRecordCount(), 2);
        QCOMPARE(head->childCount(), 0);
    }

    // A read-only tree (its right, or its window opened read-only) adds and deletes no node,
    // whatever asks, and says why; a tree a right hid takes neither, without a word. The rows stay.
    void readOnlyAndHiddenTreesChangeNothing_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QStringList>("boxes");
        const QString readOnly = QStringLiteral("您的权限为只读,不允许编辑数据!");
        QTest::newRow("read-only") << false << QStringList{readOnly, readOnly};
        QTest::newRow("hidden by a right") << true << QStringList{};
    }
    void readOnlyAndHiddenTreesChangeNothing()
    {
        QFETCH(bool, hidden);
        QFETCH(QStringList, boxes);
        HostedPanel panel(*db, HostedPanel::Sheet, *treeWindow(true));
        auto *tree = panel.control<CTreeCtrlCh>(QStringLiteral("Tree"));
        QVERIFY(tree);
        if (hidden)
            ImposeControlRight(tree, kHiddenByRight);
        else
            QCOMPARE(panel.send(MT_SET_READONLY, QStringLiteral("Tree")), 1);
        QTreeWidgetItem *head = childNamed(tree->RootItem(), QStringLiteral("总部"));
        head->setExpanded(true);
        tree->setCurrentItem(head->child(0));
        CADORecordset rs(&db->db());
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from DeptT")));
        const QString before = rs.GetFieldTextAt(0, 0, 0);
        prompt->boxes.clear();
        prompt->answers.enqueue(platform::IDYES);
        tree->OnAddChild();
        tree->OnDeleteNode();
        QCOMPARE(prompt->texts(), boxes);
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from DeptT")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0), before);
        prompt->answers.clear();
    }

    void rightsGreyTheMenu_data()
    {
        QTest::addColumn<QList<int>>("denied");
        QTest::addColumn<QList<bool>>("enabled"); // add, delete, edit; empty: no menu
        QTest::newRow("none") << QList<int>{} << QList<bool>{true, true, true};
        QTest::newRow("no add") << QList<int>{MT_SET_NOADD} << QList<bool>{false, true, true};
        QTest::newRow("no delete") << QList<int>{MT_SET_NODELETE} << QList<bool>{true, false, true};
        // Read-only adds and deletes nothing either: no menu.
        QTest::newRow("read-only") << QList<int>{MT_SET_READONLY} << QList<bool>{};
        QTest::newRow("no add, no delete") << QList<int>{MT_SET_NOADD, MT_SET_NODELETE}
                                           << QList<bool>{false, false, true};
        QTest::newRow("all three") << QList<int>{MT_SET_NOADD, MT_SET_NODELETE, MT_SET_READONLY}
                                   << QList<bool>{};
    }
    void rightsGreyTheMenu()
    {
        QFETCH(QList<int>, denied);
        QFETCH(QList<bool>, enabled);
        HostedPanel panel(*db, HostedPanel::Popup, *treeWindow(false));
        auto *tree = panel.control<CTreeCtrlCh>(QStringLiteral("Tree"));
        for (int code : denied)
            QCOMPARE(panel.send(code, QStringLiteral("Tree")), 1);
        std::unique_ptr<QMenu> menu(tree->BuildContextMenu());
        QList<bool> shown;
        if (menu)
            for (const QAction *action : menu->actions())
                shown << action->isEnabled();
        QCOMPARE(shown, enabled);
    }

    void commandsAndMessages()
    {
        const QString messages = design::BehaviourList(
            {{{{"ACCEPT", "Picked"}, {"SENDCON", "0"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "?NAME"}}, ""},
             {{{"ACCEPT", "Tree"}, {"SENDCON", "0"}, {"MESSAGETYPE", "11"}, {"MESSAGEPAR", ""}}, ""}});
        HostedPanel panel(*db, HostedPanel::Sheet, *treeWindow(false, messages));
        auto *tree = panel.control<CTreeCtrlCh>(QStringLiteral("Tree"));
        QList<int> answered;
        for (int code = 0; code <= 94; ++code)
            if (code != MT_HIDE && code != MT_REBUILD_TREE
                && panel.send(code, QStringLiteral("Tree")) != 0)
                answered << code;
        QCOMPARE(answered, (QList<int>{10, 12, 13, 46, 47, 48}));
        QCOMPARE(panel.send(MT_HIDE, QStringLiteral("Tree")), 1);
        panel.send(MT_SHOW, QStringLiteral("Tree"));

        // Selecting a record sends its name; the root sends nothing; an empty parameter never.
        tree->setCurrentItem(childNamed(tree->RootItem(), QStringLiteral("分部")));
        QCOMPARE(panel.value(QStringLiteral("Picked")), QStringLiteral("分部"));
        panel.setValue(QStringLiteral("Picked"), QString());
        tree->setCurrentItem(tree->RootItem());
        QCOMPARE(panel.value(QStringLiteral("Picked")), QString());
        QVERIFY(tree->isVisible());

        // 62 rebuilds the first level with the condition.
        QCOMPARE(panel.send(MT_REBUILD_TREE, QStringLiteral("Tree"), QStringLiteral("DEPT=7")), 0);
        QCOMPARE(childTexts(tree->RootItem()), (QStringList{"一组", "二组", "分部"}));
        QCOMPARE(CTreeCtrlCh::NodeNumber(tree->RootItem()), 0);
    }

    // The selection's own messages rebuild the tree, which deletes the selected item: the
    // entries after the rebuild still send the values of the record that was selected.
    void selectionThatRebuildsItsOwnTree_data()
    {
        QTest::addColumn<bool>("textKeys");
        QTest::addColumn<QString>("rebuildCondition");
        QTest::newRow("number keys") << false << "DEPT=?DEPT";
        QTest::newRow("text keys") << true << "DEPT=?DEPT";
        QTest::newRow("record chosen by its key") << false << "ID=?ID";
    }
    void selectionThatRebuildsItsOwnTree()
    {
        QFETCH(bool, textKeys);
        QFETCH(QString, rebuildCondition);
        const QString messages = design::BehaviourList(
            {{{{"ACCEPT", "Tree"}, {"SENDCON", "0"}, {"MESSAGETYPE", "62"}, {"MESSAGEPAR", rebuildCondition}}, ""},
             {{{"ACCEPT", "Picked"}, {"SENDCON", "0"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "?NAME/?ID"}}, ""}});
        HostedPanel panel(*db, HostedPanel::Sheet, *treeWindow(textKeys, messages));
        auto *tree = panel.control<CTreeCtrlCh>(QStringLiteral("Tree"));
        QVERIFY(tree);
        QTreeWidgetItem *branch = childNamed(tree->RootItem(), QStringLiteral("分部"));
        QVERIFY(branch);
        tree->setCurrentItem(branch);
        QCOMPARE(panel.value(QStringLiteral("Picked")),
                 textKeys ? QStringLiteral("分部/D") : QStringLiteral("分部/4"));
        const QStringList rebuilt = rebuildCondition.startsWith(u'I')
            ? QStringList{"分部"}
            : QStringList{"一组", "二组", "分部"};
        QCOMPARE(childTexts(tree->RootItem()), rebuilt);
    }
};

QTEST_MAIN(TestDataTree)
#include "tst_datatree.moc"
