// The window's property dialog on the client's own road: the program starts as the administrator,
// "窗口设计" opens the designer on a node, the window is picked on the canvas and "属性设置"
// opens its properties; a key field is chosen, an initial message and a trigger are added,
// "应用" and the designer's save store them. Opening the node then runs the message, and a
// record saved in the window runs the trigger in the database.
#include "controls/CEditCh.h"
#include "controls/CWBButton.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CButtonProperty.h"
#include "designer/CDlgFrame.h"
#include "designer/CDlgProperty.h"
#include "designer/CDlgView.h"
#include "designer/DesignerCommands.h"
#include "foundation/ControlKinds.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace {

// Drives the running client through its own widgets: a case queues a handler for a dialog on the
// scripted prompt, then triggers the action that opens it, and the handler fills in and answers
// the dialog. The helpers build two window designs, find dialog children by object name and read
// the database back through a connection of their own. The cases share one application, main frame
// and prompt, so what one case stores or leaves open is there for the next. Each case works in the
// designer, closes it and then compares what the database holds.
const QString kRoadDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Searches all descendants by object name and type T, and gives null when none fits. Callers that
// click the result at once rely on the dialog having that button.
template <class T>
T *child(QObject *dialog, const QString &name)
{
    return dialog->findChild<T *>(name);
}

// Sets a multi-line or one-line edit of a dialog by its name.
bool setEditText(QObject *dialog, const QString &name, const QString &text)
{
    // The multi-line edit is tried first and the one-line edit only when there is none; the text
    // replaces the old content in both. A false result means neither exists. The callers here
    // ignore it, so a missing edit shows up later, in the compared rows.
    if (auto *plain = child<QPlainTextEdit>(dialog, name)) {
        plain->setPlainText(text);
        return true;
    }
    if (auto *line = child<QLineEdit>(dialog, name)) {
        line->setText(text);
        return true;
    }
    return false;
}

// Picks an entry by its exact visible text, case included. When the box or the entry is missing
// the selection stays as it was and the result is false.
bool chooseText(QObject *dialog, const QString &name, const QString &text)
{
    auto *combo = child<QComboBox>(dialog, name);
    // A missing box is folded into -1, the value findText gives for a missing entry, so one check
    // covers both.
    const int index = combo ? combo->findText(text) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

// The window of node 2 with a field and an initial calculation: a greeting label, a title label, the person's ID and name, and a save button; the data
// source and table are set, the key is not yet.
std::unique_ptr<CDlgFile1> personWindow()
{
    auto root = design::Window(QStringLiteral("人员"), 520, 360);
    root->Int7 = 1;
    // The statement names the one seeded person, so the window edits record 1 and the case can
    // expect a single changed row.
    root->Str3 = QStringLiteral("select * from Person where ID=1");
    // Str5, which orderWindow sets to "ID", stays unset here; the first case chooses that key in
    // the property dialog.
    root->Str4 = QStringLiteral("Person");
    // RESULT names the label that takes the value, so "Hello" here and "Title" below must match
    // the label names added further down. With ID 1 the expression ?ID*2 comes to 2, a text
    // different from the greeting added later.
    root->Str11 = design::BehaviourList(
        {{{{"NAME", "合计"}, {"RESULT", "Hello"}, {"ENGINE", "0"}}, "?ID*2"}});
    root->Str14 = design::BehaviourList(
        {{{{"NAME", "标题"}, {"RESULT", "Title"}, {"ENGINE", "0"}}, "'人员资料'"}});
    root->Children.push_back(design::Label(QStringLiteral("Hello"), QRect(20, 20, 200, 22)));
    root->Children.push_back(design::Label(QStringLiteral("Title"), QRect(260, 20, 200, 22)));
    root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("ID"), QRect(20, 60, 120, 22)));
    root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("NAME"), QRect(20, 100, 120, 22)));
    auto save = design::Control(CK_BUTTON, QStringLiteral("Save"), QRect(20, 150, 80, 26));
    save->Str2 = QStringLiteral("保存");
    // The message is addressed to the window by its own title, 人员, so ACCEPT has to change
    // together with the title above. Pressing this button is what stores the record in the first
    // case.
    save->Str8 = design::BehaviourList(
        {{{{"ACCEPT", "人员"}, {"SENDCON", "0"}, {"MESSAGETYPE", "3"}}, QString()}});
    // Ownership moves into the children here, so the button must be complete before this line and
    // is not to be used after it.
    root->Children.push_back(std::move(save));
    return root;
}

// The window of node 3: an order's ID and note and a button without messages yet.
std::unique_ptr<CDlgFile1> orderWindow()
{
    auto root = design::Window(QStringLiteral("订单"), 420, 300);
    root->Int7 = 1;
    root->Str3 = QStringLiteral("select * from Orders where ID=1");
    root->Str4 = QStringLiteral("Orders");
    // The key is already in this design, so the second case only has to add the button's message.
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("ID"), QRect(20, 20, 120, 22)));
    root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("NOTE"), QRect(20, 60, 120, 22)));
    auto store = design::Control(CK_BUTTON, QStringLiteral("B1"), QRect(20, 110, 80, 26));
    store->Str2 = QStringLiteral("存单");
    root->Children.push_back(std::move(store));
    return root;
}

// Gives the first control with exactly this name, or null. Callers pass the result through
// qobject_cast, which keeps null as null and also turns a control of the wrong type into null.
QWidget *namedControl(PanelEngine &panel, const QString &name)
{
    for (const CtrlEntry &entry : panel.AllControls)
        if (entry.name == name)
            return entry.control;
    return nullptr;
}

// Gives one string per record with its fields joined by "|", so a record with the fields 0 and 1
// reads "0|1". A failed open or query gives the single row "query failed", which cannot be
// mistaken for an empty table.
QStringList rows(const QString &sql)
{
    // The record set holds the connection's address, so the connection is declared first and
    // destroyed last.
    CDbConnection db;
    CADORecordset rs(&db);
    QStringList out;
    if (!db.Open(kRoadDb) || !rs.OpenQuery(sql))
        return {QStringLiteral("query failed")};
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.GetFieldCount(); ++i) {
            // Declared inside the loop so that no cell can carry over the text of the one before
            // it.
            QString text;
            rs.GetFieldStringAt(i, text);
            cells << text;
        }
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, between initTestCase and
// cleanupTestCase. The home folder is declared before the application and is therefore destroyed
// after it.
class TestWindowPropertyRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    // Stays null until the start has succeeded, which cleanupTestCase checks.
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // Opens the pop-up window of a node, runs look on it, types text into the edit named field
    // and presses the button named button: the text of the box that follows, empty for none.
    QString saveInNodeWindow(CLumoView *navigation, int node, const QString &field, const QString &text,
                             const QString &button, std::function<void(CMyLog *)> look = {})
    {
        QString saved;
        // Queued before the click, because the result is returned right after it. The handler
        // refers to locals of this method, so it has to run while the click is being handled.
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *window = qobject_cast<CMyLog *>(object);
            if (!window)
                return int(QDialog::Rejected);
            // Runs before anything is typed, so the caller sees the window as it opened.
            if (look)
                look(window);
            auto *edit = qobject_cast<CEditCh *>(namedControl(window->Panel(), field));
            auto *press = qobject_cast<CWBButton *>(namedControl(window->Panel(), button));
            if (!edit || !press)
                return int(QDialog::Rejected);
            edit->setText(text);
            // Counted before the click, so a box that appears during the click itself is noticed,
            // while boxes from earlier steps are not taken for the answer.
            const qsizetype before = prompt->boxes.size();
            QTest::mouseClick(press, Qt::LeftButton);
            if (QTest::qWaitFor([&] { return prompt->boxes.size() > before; }, 30000))
                saved = prompt->texts().last();
            // The button has already done the saving, so the window is simply dismissed. The int
            // casts give every return of the lambda the same type, which its deduced return type
            // needs.
            return int(QDialog::Rejected);
        });
        // The node's button must exist and be visible, so the folder above it has to be open
        // before this method is called.
        QTest::mouseClick(navigation->FindNodeButton(node), Qt::LeftButton);
        return saved;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kRoadDb));
        // Nodes 2 and 3 lie in folder 1 and get a design each. Node 4 has parent 0 and no design,
        // which the last case depends on. Seeding comes before the start so that the client finds
        // the nodes and rights in place.
        const QString seeded = clientroad::SeedDatabase(kRoadDb, {
            .statements = {
                "create table Person(ID int primary key, NAME varchar(20))",
                "insert into Person(ID,NAME) values(1,'张三')",
                "create table SaveLog(Note varchar(50))",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'人事',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'人员',2,1)",
                "create table Orders(ID int primary key, NOTE varchar(20))",
                "insert into Orders(ID,NOTE) values(1,'旧')",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'订单',2,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,0,'杂项',0,0)",
            },
            .granted = {1, 2, 3, 4},
            .designs = {{2, personWindow()}, {3, orderWindow()}},
        });
        // The seeding answers with an error text; empty means success.
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    // A handler has to return a dialog result, so the checking macros cannot be used inside it.
    // Handlers put what they see into locals, which are compared once the triggering action has
    // returned.
    void messageAndTriggerAddedInTheDesignerRun()
    {
        CLumoView *navigation = clientroad::OpenFolderNode(frame, 1, 1);
        QVERIFY(navigation);
        // Opened once before the design changes (its design read is then kept): the open after
        // the designer's save shows the saved design.
        QString before = QStringLiteral("<not opened>");
        prompt->dialogs.enqueue([&](QObject *object) {
            if (auto *window = qobject_cast<CMyLog *>(object))
                before = clientroad::LabelText(window->Panel(), QStringLiteral("Hello"));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(navigation->FindNodeButton(2), Qt::LeftButton);
        // The first part proves that the window opened at all, the second that the greeting was
        // not there before, so its later appearance must come from the saved design.
        QVERIFY(before != QLatin1String("<not opened>") && before != QStringLiteral("欢迎使用"));
        CDlgFrame *designer = clientroad::OpenWindowDesigner(frame, *prompt, 2);
        QVERIFY(designer);
        CDlgView *canvas = designer->View();
        QVERIFY(canvas->DesignedWindow());

        // The window is picked where no control lies.
        const QPoint client = canvas->CanvasRect(canvas->DesignedWindow()).topLeft();
        // The controls of this 520 by 360 window end at x 460 and y 176, so the point (400, 300)
        // is inside the window and below them all.
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, client + QPoint(400, 300));
        // The properties command acts on the selection, so this makes sure the window was picked
        // and not one of its controls.
        QCOMPARE(canvas->SelectedControl.data(), static_cast<QWidget *>(canvas->DesignedWindow()));

        QStringList messageRow;
        QStringList triggerRow;
        bool pictured = false;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CDlgProperty *>(object);
            if (!dialog)
                return 0;
            chooseText(dialog, CDlgProperty::kKey[0], QStringLiteral("ID"));
            // 初始消息 "新增": the message editor gives the label a greeting.
            prompt->dialogs.enqueue([](QObject *editor) {
                // An unexpected dialog is dismissed with 0, which is QDialog::Rejected. The
                // message row then stays empty and the comparison below fails.
                if (editor->objectName() != QLatin1String("233"))
                    return 0;
                chooseText(editor, QStringLiteral("1002"), QStringLiteral("Hello"));
                chooseText(editor, QStringLiteral("1003"), QStringLiteral("无条件发送"));
                chooseText(editor, QStringLiteral("1004"), QStringLiteral("给控件值"));
                setEditText(editor, QStringLiteral("1010"), QStringLiteral("欢迎使用"));
                // The second value is cleared on purpose; it is the empty last cell of the
                // expected row.
                setEditText(editor, QStringLiteral("1011"), QString());
                child<QPushButton>(editor, QStringLiteral("1"))->click();
                // The result is read after the click, so the editor's own decision to accept or
                // refuse is passed on.
                return static_cast<QDialog *>(editor)->result();
            });
            child<QPushButton>(dialog, QString::fromLatin1(CDlgProperty::kInitMessageButtons[0]))->click();
            // The row is taken only when there is exactly one, so a missing or doubled message
            // leaves the list empty and fails the comparison.
            if (dialog->InitialMessages()->RowCount() == 1)
                messageRow = dialog->InitialMessages()->Row(0);
            // 触发器 "新增": every save of the window logs the saved name.
            prompt->dialogs.enqueue([](QObject *editor) {
                setEditText(editor, QStringLiteral("1010"), QStringLiteral("记录保存"));
                chooseText(editor, QStringLiteral("1002"), QStringLiteral("保存后"));
                // ?NAME stands for the window's NAME value at the time of the save: with 李四 typed,
                // the log receives 李四.
                setEditText(editor, QStringLiteral("1011"),
                            QStringLiteral("insert into SaveLog(Note) values('?NAME')"));
                child<QPushButton>(editor, QStringLiteral("1"))->click();
                return static_cast<QDialog *>(editor)->result();
            });
            child<QPushButton>(dialog, QString::fromLatin1(CDlgProperty::kTriggerAdd))->click();
            QTableWidget *triggers = dialog->TriggerList();
            if (triggers->rowCount() == 1)
                for (int c = 0; c < 3; ++c)
                    triggerRow << triggers->item(0, c)->text();
            // Shown after both entries were added and before 应用, so the picture contains them.
            dialog->show();
            pictured = QTest::qWaitForWindowExposed(dialog)
                && clientroad::SaveScreenshot(dialog, QStringLiteral("designer-window-properties.png"), 50);
            child<QPushButton>(dialog, QString::fromLatin1(CDlgProperty::kApply))->click();
            return dialog->result();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();
        // Set only near the end of the handler, so it also proves that the expected dialog came
        // up.
        QVERIFY(pictured);
        // The editor's choices are kept as codes: 无条件发送 is "0" and 给控件值 is "22".
        QCOMPARE(messageRow, (QStringList{"Hello", "0", "22", "欢迎使用", ""}));
        QCOMPARE(triggerRow,
                 (QStringList{"记录保存", "4", "insert into SaveLog(Note) values('?NAME')"}));
        // 应用 changes the open design only; storing it is the step of the save action that follows.
        QCOMPARE(canvas->Modified, 1);
        designer->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        designer->close();
        // Qt carries out deferred deletions only from an event loop. Sending them here lets
        // objects that closing scheduled for deletion go before the node is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Opening the node greets; a save of the record runs the trigger.
        QString greeting;
        const QString saved = saveInNodeWindow(navigation, 2, QStringLiteral("NAME"), QStringLiteral("李四"),
                                               QStringLiteral("Save"), [&](CMyLog *window) {
            greeting = clientroad::LabelText(window->Panel(), QStringLiteral("Hello"));
        });
        QCOMPARE(greeting, QStringLiteral("欢迎使用"));
        QCOMPARE(saved, QStringLiteral("保存成功"));
        QCOMPARE(rows(QStringLiteral("select NAME from Person")), QStringList{"李四"});
        // Exactly one row: the trigger ran once for the one save.
        QCOMPARE(rows(QStringLiteral("select Note from SaveLog")), QStringList{"李四"});
    }

    // A message set up in the designer on a reopened design, aimed at the window by the name it
    // was stored with, reaches the window at run time: the button saves the window's record.
    void messageToTheReopenedWindowReachesIt()
    {
        CLumoView *navigation = clientroad::NavigationView(frame);
        QVERIFY(navigation);
        // The folder is open after the case before; run alone, this case opens it.
        if (!navigation->FindNodeButton(3) || !navigation->FindNodeButton(3)->isVisible())
            QVERIFY(clientroad::OpenFolderNode(frame, 1, 1));
        CDlgFrame *designer = clientroad::OpenWindowDesigner(frame, *prompt, 3);
        QVERIFY(designer);
        CDlgView *canvas = designer->View();
        QWidget *button = nullptr;
        for (const CtrlEntry &entry : canvas->ControlList)
            if (entry.name == QStringLiteral("B1"))
                button = entry.control;
        QVERIFY(button);
        // The overlay takes the mouse in the designer, so the click goes to it at the place where
        // the button is drawn.
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, canvas->CanvasRect(button).center());
        QCOMPARE(canvas->SelectedControl.data(), button);

        // Collects every receiver offered, so that a failed choice can be reported together with
        // the list.
        QStringList receivers;
        bool aimed = false;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CButtonProperty *>(object);
            if (!dialog)
                return int(QDialog::Rejected);
            prompt->dialogs.enqueue([&](QObject *editor) {
                auto *receiver = child<QComboBox>(editor, QStringLiteral("1002"));
                for (int i = 0; receiver && i < receiver->count(); ++i)
                    receivers << receiver->itemText(i);
                // True only when all three choices were found; the chain stops at the first one
                // missing.
                aimed = chooseText(editor, QStringLiteral("1002"), QStringLiteral("订单"))
                    && chooseText(editor, QStringLiteral("1003"), QStringLiteral("无条件发送"))
                    && chooseText(editor, QStringLiteral("1004"), QStringLiteral("保存"));
                child<QPushButton>(editor, QStringLiteral("1"))->click();
                return static_cast<QDialog *>(editor)->result();
            });
            // Opens the message editor directly, which uses up the handler queued just above.
            dialog->MessagePanel()->OnAdd();
            child<QPushButton>(dialog, QStringLiteral("1"))->click();
            return dialog->result();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();
        QVERIFY2(aimed, qPrintable(receivers.join(u',')));
        // The window must be offered under its stored name, 订单, and not as Dlg0.
        QVERIFY(!receivers.contains(QStringLiteral("Dlg0")));
        designer->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        designer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QString saved = saveInNodeWindow(navigation, 3, QStringLiteral("NOTE"), QStringLiteral("新"),
                                               QStringLiteral("B1"));
        QCOMPARE(saved, QStringLiteral("保存成功"));
        // The seeded note was 旧, so 新 can only come from the message added in the designer.
        QCOMPARE(rows(QStringLiteral("select NOTE from Orders")), QStringList{"新"});
    }

    // A node directly under the root holds no window: its property dialog and the designer's
    // save say why, and nothing is stored.
    void windowDirectlyUnderTheRootIsRefused()
    {
        const QString reason = QStringLiteral("窗口只能建立在模块文件夹之下,不能直接建立在根节点之下");
        CDlgFrame *designer = clientroad::OpenWindowDesigner(frame, *prompt, 4);
        QVERIFY(designer);
        CDlgView *canvas = designer->View();
        const QPoint client = canvas->CanvasRect(canvas->DesignedWindow()).topLeft();
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, client + QPoint(100, 100));
        QCOMPARE(canvas->SelectedControl.data(), static_cast<QWidget *>(canvas->DesignedWindow()));
        // The log is emptied so that the whole list of boxes can be compared below.
        prompt->boxes.clear();
        // Starts as true, so the check fails if the handler never reaches the dialog.
        bool applied = true;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CDlgProperty *>(object);
            if (!dialog)
                return 0;
            child<QPushButton>(dialog, QString::fromLatin1(CDlgProperty::kApply))->click();
            applied = dialog->result() == QDialog::Accepted;
            return dialog->result();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();
        QVERIFY(!applied);
        designer->SaveAction()->trigger();
        // Comparing the whole list also shows that no other box, such as a success message, came
        // up.
        QCOMPARE(prompt->texts(), (QStringList{reason, reason, reason}));
        // "0|1" means the node type is still the seeded 0 and ShowObject is still null, since
        // SQLite gives 1 for a true test.
        QCOMPARE(rows(QStringLiteral("select NodeType,ShowObject is null from model where ID=4")),
                 QStringList{"0|1"});
        designer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        // Qt Test calls this slot even when initTestCase failed, and the frame may then be null.
        if (frame)
            frame->close();
    }
};

// The macro creates the QApplication before the test object, which the client application and
// widgets held by the class need.
QTEST_MAIN(TestWindowPropertyRoad)
#include "tst_windowpropertyroad.moc"
