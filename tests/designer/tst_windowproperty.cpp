// The designed window's property dialog on a real system database, opened by the designer's
// property command with the window picked: the window types a node may take, the key fields and
// the numbering field from the data source's columns, what "应用" writes for each window type,
// and the triggers, which are stored at once.
#include "controls/CEditListCtrl.h"
#include "data/CADORecordset.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgProperty.h"
#include "designer/CDlgView.h"
#include "designer/DesignerCommands.h"
#include "designer/PropertyDialogs.h"
#include "foundation/ControlKinds.h"
#include "foundation/QueryRequest.h"
#include "panel/CMyLog.h"
#include "reminders/CMsgTrigger.h"
#include "shell/RequestRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

template <class T>
T *child(QObject *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

QStringList itemTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A window with a data source over table Person and everything a data window stores set.
std::unique_ptr<CDlgFile1> dataWindow(const QString &name = QStringLiteral("W"))
{
    auto root = design::Window(name, 500, 400, 2);
    root->Str3 = QStringLiteral("select * from Person where ID=?Edit1");
    root->Str4 = QStringLiteral("Person");
    root->Str5 = QStringLiteral("ID;NAME");
    root->Str6 = QStringLiteral("参数-9");
    root->Str7 = QStringLiteral("CODE");
    root->Str8 = QStringLiteral("P{yyyy}");
    root->Str9 = QStringLiteral("Items");
    root->Int6 = 1;
    root->Int7 = 1;
    root->Ext1 = root->Ext2 = root->Ext3 = root->Ext4 = 1;
    root->Ext6 = 1;
    root->Children.push_back(design::Grid(QStringLiteral("Master"), 0));
    root->Children.push_back(design::Grid(QStringLiteral("Items"), 1));
    root->Children.push_back(design::Grid(QStringLiteral("Notes"), 1, QRect(320, 100, 150, 100)));
    return root;
}

} // namespace

class TestWindowProperty : public QObject {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session
    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<MainWindowStandIn> mainWindow;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<CDlgView> view;

    // Stores the design in node id of the type, under a parent of parentType, and opens it.
    CMyLog *open(int id, const CDlgFile1 &root, int nodeType = 2, int parentType = 0)
    {
        if (!db->storeNode(id, nodeType, &root))
            return nullptr;
        view = std::make_unique<CDlgView>();
        view->LoadDesign(1, parentType, id, nodeType);
        return view->DesignedWindow();
    }

    // Runs the property command on the window with script answering the dialog; returns what
    // the command left in the modified flag.
    int runDialog(std::function<void(CDlgProperty *)> script)
    {
        prompt->dialogs.enqueue([script](QObject *dialog) {
            auto *properties = qobject_cast<CDlgProperty *>(dialog);
            if (!properties)
                return 0;
            script(properties);
            return properties->result();
        });
        view->SelectedControl = view->DesignedWindow();
        view->OnCommand(ID_CONTROL_PROPERTIES);
        return view->Modified;
    }

    QStringList rows(const QString &sql)
    {
        CADORecordset rs(&db->db());
        QStringList out;
        if (!rs.OpenQuery(sql))
            return {QStringLiteral("query failed")};
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i) {
                QString text;
                rs.GetFieldStringAt(i, text);
                cells << text;
            }
            out << cells.join(u'|');
        }
        return out;
    }

    // Two data-collection windows under the node: 参数-9 and 查询条件-8.
    bool addParameterWindows(int parent)
    {
        return db->execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) "
                                          "values(9,%1,'参数',3)").arg(parent))
            && db->execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) "
                                          "values(8,%1,'查询条件',3)").arg(parent));
    }

    static void apply(CDlgProperty *dialog) { child<QPushButton>(dialog, CDlgProperty::kApply)->click(); }

private slots:
    void init()
    {
        db = std::make_unique<DesignDatabase>();
        QVERIFY(db->isValid());
        QVERIFY(db->execute(QStringLiteral(
            "create table Person(ID int primary key, NAME varchar(20), CODE varchar(10), AGE int)")));
        mainWindow = std::make_unique<MainWindowStandIn>();
        prompt = std::make_unique<ScriptedPrompt>();
        // As the program does at start: the shell's listings query through the request path.
        InstallRequestRoad();
    }
    void cleanup()
    {
        SetQueryRequestHandler(nullptr);
        view.reset();
        prompt.reset();
        mainWindow.reset();
        db.reset();
    }

    void windowTypeChoices_data()
    {
        QTest::addColumn<int>("nodeType");
        QTest::addColumn<int>("parentType");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("preselected");
        const QString op = QStringLiteral("数据操作窗口");
        const QString collect = QStringLiteral("数据采集窗口");
        const QString hidden = QStringLiteral("隐藏操作窗口");
        QTest::newRow("new under a folder") << 0 << 1 << QStringList{op, hidden} << op;
        QTest::newRow("new under a data window") << 1 << 5 << QStringList{collect} << collect;
        QTest::newRow("new under a collection window") << 0 << 3 << QStringList{} << QString();
        QTest::newRow("data operation") << 2 << 7 << QStringList{op, hidden} << op;
        // A window pasted under a data window can become one of its collection windows.
        QTest::newRow("data operation under a data window") << 2 << 2 << QStringList{op, hidden, collect} << op;
        QTest::newRow("hidden under a hidden window") << 5 << 5 << QStringList{hidden, op, collect} << hidden;
        QTest::newRow("data collection") << 3 << 0 << QStringList{collect, hidden} << QString();
        QTest::newRow("hidden") << 5 << 0 << QStringList{hidden, op} << hidden;
        QTest::newRow("report") << 4 << 0 << QStringList{} << QString();
    }
    void windowTypeChoices()
    {
        QFETCH(int, nodeType);
        QFETCH(int, parentType);
        QFETCH(QStringList, items);
        QFETCH(QString, preselected);
        const WindowTypeChoices choices = WindowTypeChoicesFor(nodeType, parentType);
        QStringList texts;
        for (int type : choices.types)
            texts << WindowTypeText(type);
        QCOMPARE(texts, items);
        QCOMPARE(WindowTypeText(choices.preselected), preselected);
    }

    // A data-collection node opens with its two types, arranged for collection: the data source,
    // keys and triggers hidden, EnterOk shown; the detail grids are offered in canvas order.
    void collectionNodeOpensArrangedForCollection()
    {
        QVERIFY(open(30, *dataWindow(), 3, 2));
        QStringList types;
        QStringList details;
        bool dataHidden = false;
        bool enterOkShown = false;
        bool dataShownForHidden = false;
        QRect fieldCalcList;
        QCOMPARE(runDialog([&](CDlgProperty *dialog) {
                     auto *type = child<QComboBox>(dialog, CDlgProperty::kWindowType);
                     types = itemTexts(type);
                     QCOMPARE(type->currentText(), QStringLiteral("数据采集窗口"));
                     dataHidden = child<QWidget>(dialog, CDlgProperty::kDataSource)->isHidden()
                         && child<QWidget>(dialog, CDlgProperty::kTriggerList)->isHidden();
                     enterOkShown = !child<QWidget>(dialog, CDlgProperty::kEnterOk)->isHidden();
                     fieldCalcList = dialog->FieldCalculations()->List()->geometry().translated(
                         dialog->FieldCalculations()->pos());
                     auto *list = child<QListWidget>(dialog, CDlgProperty::kDetailBinding);
                     for (int i = 0; i < list->count(); ++i)
                         details << list->item(i)->text();
                     // Choosing the hidden type brings the data controls back.
                     type->setCurrentIndex(1);
                     dataShownForHidden =
                         !child<QWidget>(dialog, CDlgProperty::kDataSource)->isHidden();
                     dialog->reject();
                 }),
                 0);
        QCOMPARE(types, (QStringList{"数据采集窗口", "隐藏操作窗口"}));
        QVERIFY(dataHidden);
        QVERIFY(enterOkShown);
        QVERIFY(dataShownForHidden);
        QCOMPARE(fieldCalcList, QRect(20, 50, 595, 200));
        QCOMPARE(details, (QStringList{"Items", "Notes"}));
        QVERIFY(prompt->boxes.isEmpty());
    }

    // The four key lists offer the data source's columns; "应用" takes a key only after the one
    // before it and never twice.
    void keysJoined_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("first, empty, third") << QStringList{"ID", "", "CODE", ""} << "ID";
        QTest::newRow("all four") << QStringList{"ID", "NAME", "CODE", "AGE"} << "ID;NAME;CODE;AGE";
        QTest::newRow("repeat stops") << QStringList{"ID", "NAME", "ID", "CODE"} << "ID;NAME";
        QTest::newRow("first empty") << QStringList{"", "NAME", "", ""} << "";
    }
    void keysJoined()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, stored);
        CMyLog *window = open(31, *dataWindow());
        QVERIFY(window);
        QStringList offered;
        QCOMPARE(runDialog([&](CDlgProperty *dialog) {
                     offered = itemTexts(child<QComboBox>(dialog, CDlgProperty::kKey[2]));
                     for (int i = 0; i < 4; ++i)
                         child<QComboBox>(dialog, CDlgProperty::kKey[i])->setCurrentText(chosen[i]);
                     apply(dialog);
                 }),
                 1);
        QCOMPARE(offered, (QStringList{"", "ID", "NAME", "CODE", "AGE"}));
        QCOMPARE(window->Panel().KeyFields, stored);
    }

    // A window saved as a data window whose node is a data-collection window: "应用" empties
    // its data source, table, keys, parameter window, numbering and detail binding, clears the
    // forced rights and data levels, takes EnterOk from its box and keeps the rest.
    void operationToCollectionEmptiesTheData()
    {
        auto root = dataWindow();
        root->Str11 = design::BehaviourList({{{{"NAME", "c"}, {"RESULT", "Edit1"}, {"ENGINE", "0"}}, "1+1"}});
        CMyLog *window = open(32, *root, 3, 2);
        QVERIFY(window);
        QCOMPARE(window->Panel().WindowType, 3);
        QCOMPARE(runDialog([](CDlgProperty *dialog) {
                     child<QCheckBox>(dialog, CDlgProperty::kEnterOk)->setChecked(true);
                     child<QLineEdit>(dialog, CDlgProperty::kCaption)->setText(QStringLiteral("采集"));
                     apply(dialog);
                 }),
                 1);
        const PanelEngine &p = window->Panel();
        QCOMPARE((QStringList{p.DataSql, p.DataTable, p.KeyFields, p.ParamWindow, p.AutoField,
                              p.AutoRule, p.DetailBinding}),
                 QStringList(7, QString()));
        QCOMPARE((QList<int>{p.ForcedReadOnly, p.ForcedNoAdd, p.ForcedNoDelete, p.Ext4Value}),
                 (QList<int>{0, 0, 0, 0}));
        QCOMPARE(p.EnterOk, 1);
        QCOMPARE((QList<int>{p.WindowType, p.MasterTarget, p.ViewLock, p.ShowType}),
                 (QList<int>{3, 1, 1, 1}));
        QVERIFY(p.FieldCalculations.contains(
            QStringLiteral("<ITEM NAME=\"c\" RESULT=\"Edit1\" ENGINE=\"0\">1+1</ITEM>")));
        QCOMPARE(window->windowTitle(), QStringLiteral("采集"));
    }

    // A data window's values come back as they were stored, "应用" writes them back unchanged
    // (initial messages with an empty EXPRESSIONPAR); "数据分级" is saved with the design and
    // reopens checked, without touching EnterOk.
    void dataWindowRoundTrip()
    {
        auto root = dataWindow();
        root->Ext4 = 0;
        root->Ext5 = 1;
        root->Str13 = design::BehaviourList(
            {{{{"ACCEPT", "Master"}, {"SENDCON", "0"}, {"MESSAGETYPE", "9"}, {"MESSAGEPAR", ""},
               {"EXPRESSIONPAR", "old"}},
              ""}});
        QVERIFY(addParameterWindows(33));
        CMyLog *window = open(33, *root);
        QVERIFY(window);
        QStringList shown;
        QCOMPARE(runDialog([&](CDlgProperty *dialog) {
                     for (const char *name : {CDlgProperty::kWindowId, CDlgProperty::kWindowName,
                                              CDlgProperty::kCaption, CDlgProperty::kDataTable})
                         shown << child<QLineEdit>(dialog, name)->text();
                     for (const char *name : {CDlgProperty::kWindowType, CDlgProperty::kKey[0],
                                              CDlgProperty::kKey[1], CDlgProperty::kKey[2],
                                              CDlgProperty::kParamWindow, CDlgProperty::kAutoField,
                                              CDlgProperty::kShowType, CDlgProperty::kMasterTarget})
                         shown << child<QComboBox>(dialog, name)->currentText();
                     auto *details = child<QListWidget>(dialog, CDlgProperty::kDetailBinding);
                     shown << QString::number(details->item(0)->checkState())
                           << QString::number(details->item(1)->checkState());
                     QVERIFY(!child<QCheckBox>(dialog, CDlgProperty::kIsLevel)->isChecked());
                     child<QCheckBox>(dialog, CDlgProperty::kIsLevel)->setChecked(true);
                     apply(dialog);
                 }),
                 1);
        QCOMPARE(shown, (QStringList{"33", "W", "W", "Person", "数据操作窗口", "ID", "NAME", "",
                                     "参数-9", "CODE", "对话框显示", "所有子控件", "2", "0"}));
        const PanelEngine &p = window->Panel();
        QCOMPARE((QStringList{p.DataSql, p.DataTable, p.KeyFields, p.ParamWindow, p.AutoField,
                              p.AutoRule, p.DetailBinding}),
                 (QStringList{root->Str3, root->Str4, root->Str5, root->Str6, root->Str7,
                              root->Str8, root->Str9}));
        QCOMPARE(p.Ext4Value, 1);
        QCOMPARE(p.EnterOk, 1);
        QVERIFY(p.InitialMessages.contains(QStringLiteral("EXPRESSIONPAR=\"\"")));

        QVERIFY(view->OnSaveDesign());
        view = std::make_unique<CDlgView>();
        view->LoadDesign(1, 0, 33, 2);
        bool levelChecked = false;
        bool enterOkChecked = false;
        runDialog([&](CDlgProperty *dialog) {
            levelChecked = child<QCheckBox>(dialog, CDlgProperty::kIsLevel)->isChecked();
            enterOkChecked = child<QCheckBox>(dialog, CDlgProperty::kEnterOk)->isChecked();
            dialog->reject();
        });
        QVERIFY(levelChecked);
        QVERIFY(enterOkChecked);
    }

    // The columns cannot be learned (the table is gone): the stored keys and numbering field
    // stay offered and selected, and "应用" keeps them.
    void failedColumnQueryKeepsStoredKeys()
    {
        auto root = dataWindow();
        root->Str3 = QStringLiteral("select * from Vanished");
        CMyLog *window = open(34, *root);
        QVERIFY(window);
        QStringList selected;
        QCOMPARE(runDialog([&](CDlgProperty *dialog) {
                     for (const char *name : {CDlgProperty::kKey[0], CDlgProperty::kKey[1],
                                              CDlgProperty::kAutoField})
                         selected << child<QComboBox>(dialog, name)->currentText();
                     apply(dialog);
                 }),
                 1);
        QCOMPARE(selected, (QStringList{"ID", "NAME", "CODE"}));
        QCOMPARE(window->Panel().KeyFields, QStringLiteral("ID;NAME"));
        QCOMPARE(window->Panel().AutoField, QStringLiteral("CODE"));
    }

    // A changed data source lists its columns again when the edit is left: the stored keys
    // are selected again and the parameter window loses its selection.
    void leavingAChangedSourceListsItsColumns()
    {
        auto root = dataWindow();
        root->Str3 = QStringLiteral("select ID, NAME from Person");
        QVERIFY(addParameterWindows(35));
        QVERIFY(open(35, *root));
        QString parameterBefore;
        QStringList before;
        QStringList after;
        QString keyAfter;
        int parameterAfter = 0;
        runDialog([&](CDlgProperty *dialog) {
            auto *key = child<QComboBox>(dialog, CDlgProperty::kKey[0]);
            before = itemTexts(key);
            parameterBefore = child<QComboBox>(dialog, CDlgProperty::kParamWindow)->currentText();
            key->setCurrentText(QStringLiteral("NAME"));
            auto *source = child<QPlainTextEdit>(dialog, CDlgProperty::kDataSource);
            source->setPlainText(QStringLiteral("select ID, NAME, AGE from Person"));
            QFocusEvent left(QEvent::FocusOut);
            QCoreApplication::sendEvent(source, &left);
            after = itemTexts(key);
            keyAfter = key->currentText();
            parameterAfter = child<QComboBox>(dialog, CDlgProperty::kParamWindow)->currentIndex();
            dialog->reject();
        });
        QCOMPARE(before, (QStringList{"", "ID", "NAME"}));
        QCOMPARE(parameterBefore, QStringLiteral("参数-9"));
        QCOMPARE(after, (QStringList{"", "ID", "NAME", "AGE"}));
        QCOMPARE(keyAfter, QStringLiteral("ID"));
        QCOMPARE(parameterAfter, -1);
    }

    // "应用" refuses a missing type first, then an empty name, and stays open; a node that
    // offers no type warns while the dialog opens.
    void applyRefusals_data()
    {
        QTest::addColumn<int>("nodeType");
        QTest::addColumn<int>("parentType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("no type") << 0 << 3 << "W" << QStringList{"窗口类型没有选择", "对话框类型不能为空"};
        QTest::newRow("no name") << 2 << 0 << "" << QStringList{"控件名称不能为空"};
        const QString underRoot = QStringLiteral("窗口只能建立在模块文件夹之下,不能直接建立在根节点之下");
        QTest::newRow("under the root") << 0 << -1 << "W" << QStringList{underRoot, underRoot};
    }
    void applyRefusals()
    {
        QFETCH(int, nodeType);
        QFETCH(int, parentType);
        QFETCH(QString, name);
        QFETCH(QStringList, boxes);
        CMyLog *window = open(36, *dataWindow(), nodeType, parentType);
        QVERIFY(window);
        bool stillOpen = false;
        QCOMPARE(runDialog([&](CDlgProperty *dialog) {
                     child<QLineEdit>(dialog, CDlgProperty::kWindowName)->setText(name);
                     apply(dialog);
                     stillOpen = dialog->result() == 0;
                 }),
                 0);
        QVERIFY(stillOpen);
        QCOMPARE(prompt->texts(), boxes);
        QCOMPARE(prompt->boxes.first().caption, boxes.size() == 2 ? QStringLiteral("警告") : QString());
    }

    // Triggers are stored at once under the name the window had when the dialog opened; adding
    // one sets the window's trigger flag, deleting the last clears it, and "退出" leaves the
    // design marked modified.
    void triggersAreStoredAtOnce()
    {
        CMyLog *window = open(37, *dataWindow(QStringLiteral("O'Brien")));
        QVERIFY(window);
        auto fillTrigger = [](const QString &name, int moment, const QString &statement) {
            return [=](QObject *editor) {
                child<QLineEdit>(editor, "1010")->setText(name);
                child<QComboBox>(editor, "1002")->setCurrentIndex(moment);
                child<QPlainTextEdit>(editor, "1011")->setPlainText(statement);
                child<QPushButton>(editor, "1")->click();
                return static_cast<QDialog *>(editor)->result();
            };
        };
        int rowsAfterAdd = 0;
        int flagAfterAdd = 0;
        QCOMPARE(runDialog([&](CDlgProperty *dialog) {
                     // A rename here does not move the triggers.
                     child<QLineEdit>(dialog, CDlgProperty::kWindowName)->setText(QStringLiteral("New"));
                     prompt->dialogs.enqueue(fillTrigger("t1", 4, "update Person set AGE=1"));
                     child<QPushButton>(dialog, CDlgProperty::kTriggerAdd)->click();
                     prompt->dialogs.enqueue(fillTrigger("t2", 3, "delete from Person"));
                     child<QPushButton>(dialog, CDlgProperty::kTriggerAdd)->click();
                     rowsAfterAdd = dialog->TriggerList()->rowCount();
                     flagAfterAdd = window->Panel().HasTriggers;
                     child<QPushButton>(dialog, CDlgProperty::kQuit)->click();
                 }),
                 1);
        QCOMPARE(rowsAfterAdd, 2);
        QCOMPARE(flagAfterAdd, 1);
        QCOMPARE(window->Panel().WindowName, QStringLiteral("O'Brien"));
        QCOMPARE(rows("select ID,CtrlName,Name,STime,SQLText from TheTrigger order by STime"),
                 (QStringList{"37|O'Brien|t2|3|delete from Person",
                              "37|O'Brien|t1|4|update Person set AGE=1"}));

        // Reopened: listed from the table; edited with the name locked, then both deleted.
        view->Modified = 0;
        QStringList listed;
        bool nameLocked = false;
        QStringList afterEdit;
        int flagAfterOneDeleted = 0;
        QCOMPARE(runDialog([&](CDlgProperty *dialog) {
                     QTableWidget *list = dialog->TriggerList();
                     for (int r = 0; r < list->rowCount(); ++r)
                         listed << list->item(r, 0)->text() + u'|' + list->item(r, 1)->text();
                     listed.sort();
                     list->setCurrentCell(list->item(0, 0)->text() == QLatin1String("t1") ? 0 : 1, 0);
                     prompt->dialogs.enqueue([&](QObject *editor) {
                         nameLocked = !child<QLineEdit>(editor, "1010")->isEnabled();
                         return fillTrigger("t1", 6, "update Person set AGE=2")(editor);
                     });
                     child<QPushButton>(dialog, CDlgProperty::kTriggerEdit)->click();
                     afterEdit = rows("select STime,SQLText from TheTrigger where Name='t1'");
                     list->setCurrentCell(0, 0);
                     child<QPushButton>(dialog, CDlgProperty::kTriggerDelete)->click();
                     flagAfterOneDeleted = window->Panel().HasTriggers;
                     list->setCurrentCell(0, 0);
                     child<QPushButton>(dialog, CDlgProperty::kTriggerDelete)->click();
                     dialog->reject();
                 }),
                 1);
        QCOMPARE(listed, (QStringList{"t1|4", "t2|3"}));
        QVERIFY(nameLocked);
        QCOMPARE(afterEdit, QStringList{"6|update Person set AGE=2"});
        QCOMPARE(flagAfterOneDeleted, 1);
        QCOMPARE(window->Panel().HasTriggers, 0);
        QCOMPARE(rows("select Name from TheTrigger"), QStringList());
        QVERIFY(prompt->boxes.isEmpty());
    }

    // 短信触发器 lists the text-message rules of this window.
    void messageRulesOfTheWindow()
    {
        QVERIFY(db->execute(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) "
                                           "values(39,'W',0,'PHONE','hello'),(39,'Other',0,'P','x')")));
        QVERIFY(open(39, *dataWindow()));
        QStringList listed;
        runDialog([&](CDlgProperty *dialog) {
            prompt->dialogs.enqueue([&](QObject *object) {
                if (auto *rules = qobject_cast<CMsgTrigger *>(object))
                    for (int i = 0; i < rules->List()->topLevelItemCount(); ++i)
                        listed << rules->List()->topLevelItem(i)->text(3);
                return 0;
            });
            child<QPushButton>(dialog, CDlgProperty::kMessageRules)->click();
            dialog->reject();
        });
        QCOMPARE(listed, QStringList{"hello"});
    }

    // A window without a name cannot get triggers: the dialog says so before the trigger editor
    // opens, nothing is stored and "退出" leaves the design as it was.
    void unnamedWindowGetsNoTrigger()
    {
        CMyLog *window = open(38, *dataWindow(QString()));
        QVERIFY(window);
        int editorsOpened = 0;
        QCOMPARE(runDialog([&](CDlgProperty *dialog) {
                     prompt->dialogs.enqueue([&](QObject *) {
                         ++editorsOpened;
                         return 0;
                     });
                     child<QPushButton>(dialog, CDlgProperty::kTriggerAdd)->click();
                     QCOMPARE(dialog->TriggerList()->rowCount(), 0);
                     dialog->reject();
                 }),
                 0);
        prompt->dialogs.clear();
        QCOMPARE(editorsOpened, 0);
        QCOMPARE(prompt->texts().size(), 1);
        QCOMPARE(window->Panel().HasTriggers, 0);
        QCOMPARE(rows("select count(*) from TheTrigger"), QStringList{"0"});
    }

    void newWindowSavedByItsPlace_data()
    {
        QTest::addColumn<int>("parentType");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored"); // NodeType and whether a design is stored
        const QString saved = QStringLiteral("保存成功!");
        QTest::newRow("under the root")
            << -1 << "窗口只能建立在模块文件夹之下,不能直接建立在根节点之下" << "0|0";
        QTest::newRow("under a folder") << 0 << saved << "2|1";
        QTest::newRow("under a data window") << 2 << saved << "3|1";
        QTest::newRow("under a hidden window") << 5 << saved << "3|1";
    }

    // The save of a new window takes the type its place gives; directly under the root there is
    // none, and the save is refused with the reason instead of storing a design that would never
    // open.
    void newWindowSavedByItsPlace()
    {
        QFETCH(int, parentType);
        QFETCH(QString, box);
        QFETCH(QString, stored);
        QVERIFY(db->storeNode(42, 0, nullptr));
        view = std::make_unique<CDlgView>();
        view->LoadDesign(0, parentType, 42, 0);
        QVERIFY(view->DesignedWindow());
        QCOMPARE(view->OnSaveDesign(), box == QStringLiteral("保存成功!"));
        QCOMPARE(prompt->texts(), QStringList{box});
        QCOMPARE(rows("select NodeType,ShowObject is not null from model where ID=42"), QStringList{stored});
    }

    void renamedWindowTakesItsRulesAlong_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("owner");
        QTest::newRow("renamed") << QStringList{"订单"} << "订单";
        QTest::newRow("renamed twice") << QStringList{"B", "订单"} << "订单";
        QTest::newRow("renamed back") << QStringList{"B", "W"} << "W";
    }

    // The window's triggers, SQL calculations and text-message rules follow a rename applied in
    // the dialog, with the save that stores the new name: until then they stay under the stored
    // name, and the dialog opened again lists them. Another control's rules stay where they are.
    // The canvas lists the window under the name it has now.
    void renamedWindowTakesItsRulesAlong()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, owner);
        for (const QString &sql :
             {QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(40,'W',4,'t1','select 1')"),
              QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(40,'Master',4,'t2','select 2')"),
              QStringLiteral("insert into SQLCal(ID,CtrlName,STime,Name,Command,Shift,Result) values(40,'W',5,'c1','select 1','A=B','W')"),
              QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(40,'W',1,'TEL','hi')")})
            QVERIFY2(db->execute(sql), qPrintable(sql));
        QVERIFY(open(40, *dataWindow()));
        QCOMPARE(view->ControlList.first().name, QStringLiteral("W"));
        for (const QString &name : names) {
            int listed = -1;
            runDialog([&](CDlgProperty *dialog) {
                listed = dialog->TriggerList()->rowCount();
                child<QLineEdit>(dialog, CDlgProperty::kWindowName)->setText(name);
                apply(dialog);
            });
            QCOMPARE(listed, 1);
            QCOMPARE(view->ControlList.first().name, name);
        }
        QCOMPARE(rows("select CtrlName from TheTrigger order by CtrlName"), (QStringList{"Master", "W"}));
        QVERIFY(view->OnSaveDesign());
        QCOMPARE(rows("select CtrlName from TheTrigger order by Name"), (QStringList{owner, "Master"}));
        QCOMPARE(rows("select CtrlName,Result from SQLCal"), QStringList{owner + "|W"});
        QCOMPARE(rows("select CtrlName,Content from Msg"), QStringList{owner + "|hi"});
    }
};

QTEST_MAIN(TestWindowProperty)
#include "tst_windowproperty.moc"
