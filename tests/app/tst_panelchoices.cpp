// The client's road to a data window of choice controls: the program starts on a seeded "Access"
// system database, the administrator logs in, and a node of the module tree opens the pop-up
// data window holding a multi-line text, a check box, group frames with radio buttons and check
// boxes, a drop-down list filled from a statement, a date picker and a checked list, showing the
// stored record, with a control hidden by the department's control rights.
#include "app/ClientParts.h"
#include "controls/CCheckButton.h"
#include "controls/CCheckListBoxCh.h"
#include "controls/CDateTimeCtrlCh.h"
#include "controls/CGroupBox.h"
#include "controls/CListBoxCh.h"
#include "controls/CRadioBtn.h"
#include "controls/CRichEditCh.h"
#include "controls/CStaticCh.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/Session.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QTest>

namespace {

// The file name in this string is the same sys.dvi that initTestCase hands to
// PrepareProgramFolder, so the two have to be changed together.
const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// The customer window: a caption label before each control; controls bind to the record's columns
// by their names, which result documents give in upper case.
std::unique_ptr<CDlgFile1> customerWindow()
{
    // The order in which children are pushed below is the order the test later expects in
    // AllControls, so moving or adding a control here means changing the expected class list in
    // treeNodeOpensTheChoicesWindow as well.
    auto root = design::Window(QStringLiteral("Customer"), 560, 360, 2);
    root->Str2 = QStringLiteral("客户资料");
    // The statement picks the one customer that initTestCase stores, and the compared values come
    // from that row.
    root->Str3 = QStringLiteral("select * from Customer where ID=1");
    root->Str4 = QStringLiteral("Customer");
    root->Str5 = QStringLiteral("ID");
    // The lambda holds root by reference, so it may only be called before root is returned. The
    // text serves both as the label's name and as its caption; the test skips the labels when it
    // collects classes and values.
    const auto caption = [&](const char *text, int x, int y) {
        root->Children.push_back(design::Label(QString::fromUtf8(text), QRect(x, y, 60, 22),
                                               QString::fromUtf8(text)));
    };
    caption("城市", 10, 15);
    // Ordering by ID makes the expected items 北京, 上海, 广州. The stored city is the second of them,
    // so a list that merely stood on its first entry would not give the expected value.
    root->Children.push_back(design::DropDown(QStringLiteral("CITY"),
                                              "select Name from City order by ID", 1, QString(),
                                              QRect(80, 15, 150, 22)));
    caption("生日", 10, 50);
    root->Children.push_back(design::DateTime(QStringLiteral("BORN"), 0, 1, QRect(80, 50, 150, 22)));
    // The record holds 是, the first of the two texts given here, and the test expects the same
    // text back as the control's value.
    root->Children.push_back(design::CheckBox(QStringLiteral("MARRIED"), "是", "否",
                                              QRect(80, 85, 150, 22)));
    // The box was pushed into Children just above, so back() still reaches it; another push in
    // between would put this caption on the wrong control.
    root->Children.back()->Str2 = QStringLiteral("已婚");
    // The group carries the column name and its radio buttons carry the possible values. The
    // stored 女 belongs to the second button, and the group's value is that text, not the button's
    // own name Female.
    auto sex = design::GroupBox(QStringLiteral("SEX"), 1, QRect(10, 120, 220, 60));
    sex->Str2 = QStringLiteral("性别");
    sex->Children.push_back(design::Radio(QStringLiteral("Male"), QStringLiteral("男"), QRect(15, 25, 60, 22)));
    sex->Children.push_back(design::Radio(QStringLiteral("Female"), QStringLiteral("女"), QRect(100, 25, 60, 22)));
    root->Children.push_back(std::move(sex));
    // Here several boxes may be ticked, and the group's value joins the ticked texts with
    // semicolons: the stored 读书;运动 ticks the first and third boxes and reads back the same.
    auto hobby = design::GroupBox(QStringLiteral("HOBBY"), 2, QRect(10, 190, 220, 60));
    hobby->Str2 = QStringLiteral("爱好");
    int x = 15;
    // With x starting at 15 and growing by 65, the boxes stand at 15, 80 and 145. Each is 60 wide,
    // so the last one ends at 205, inside the group's width of 220.
    for (const char *value : {"读书", "音乐", "运动"}) {
        auto box = design::CheckBox(QString::fromUtf8(value), value, "", QRect(x, 25, 60, 22));
        hobby->Children.push_back(std::move(box));
        x += 65;
    }
    root->Children.push_back(std::move(hobby));
    caption("技能", 10, 260);
    // The choices are separated by semicolons, as is the stored value, which names the first two
    // of the three.
    root->Children.push_back(design::CheckList(QStringLiteral("SKILLS"), "Word;Excel;PowerPoint",
                                               QRect(80, 260, 150, 80)));
    caption("备注", 250, 15);
    root->Children.push_back(design::RichEdit(QStringLiteral("MEMO"), -1, QRect(320, 15, 220, 120)));
    // SECRET is the name the department's control rights refer to in initTestCase; a different
    // spelling here would leave the edit showing. It is pushed last, which is why CEditCh ends the
    // expected class list.
    root->Children.push_back(design::Control(3, QStringLiteral("SECRET"), QRect(320, 150, 220, 22)));
    return root;
}

// A window whose city list names a table that is not there.
std::unique_ptr<CDlgFile1> brokenListWindow()
{
    // The root is given no record statement, so the list's statement is the only one in this
    // design that can fail, in line with the single message failingListSaysWhy expects.
    auto root = design::Window(QStringLiteral("Broken"), 300, 120, 2);
    root->Str2 = QStringLiteral("城市选择");
    root->Children.push_back(design::DropDown(QStringLiteral("CITY"), "select Name from NoSuchCity order by ID", 1,
                                              QString(), QRect(80, 15, 150, 22)));
    return root;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one running client:
// initTestCase starts it, the two window tests use it, and exits closes it, so exits has to stay
// last. Members are destroyed in reverse order, which keeps home in place until app is gone.
class TestPanelChoices : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    // Null until initTestCase has started the program. If that slot fails, Qt Test runs none of
    // the test slots, so they use the pointer without checking it.
    CMainFrame *frame = nullptr;
    // Filled by StartAsAdministrator. Tests queue handlers in dialogs and replies in answers
    // before the action that needs them, and read the messages shown from boxes and texts().
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        // SeedDatabase gives back an error text, empty on success. Nodes 2 and 3 have node 1 as
        // their ParentID, and the keys in designs are those same node IDs. The memo is stored with
        // char(13) and char(10) between its lines, so the test can check that the line break
        // survives.
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "create table City(ID int primary key, Name varchar(20))",
                "insert into City values(1,'北京'),(2,'上海'),(3,'广州')",
                "create table Customer(ID int primary key, City varchar(20), Born date, "
                "Married varchar(4), Sex varchar(4), Hobby varchar(40), Skills varchar(40), "
                "Memo text, Secret varchar(20))",
                "insert into Customer values(1,'上海','1985-06-01','是','女','读书;运动',"
                "'Word;Excel','常客，' || char(13) || char(10) || '每月到店两次。','保密')",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'客户',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'客户资料',2,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'城市选择',2,0)",
            },
            .granted = {1, 2, 3},
            .ctrlSet = QStringLiteral("<Data><CTRL Name=\"SECRET\" Hide=\"1\"/></Data>"),
            .designs = {{2, customerWindow()}, {3, brokenListWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));

        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void treeNodeOpensTheChoicesWindow()
    {
        // Folder 1 is opened to reach node 2 inside it; both numbers are IDs from the model table
        // seeded above.
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);

        QStringList classes;
        QMap<QString, QString> values;
        bool secretHidden = false;
        bool shown = false;
        QStringList cities;
        // The handler is queued before the click that opens the window and writes into the locals
        // above by reference, so it has to run before this slot returns. What is needed from the
        // window is copied out here, while the window still exists.
        prompt->dialogs.enqueue([&](QObject *dialog) {
            // For a dialog of another class the cast gives null and the handler leaves with 0. The
            // lists then stay empty and the class comparison after the click fails.
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            for (const CtrlEntry &entry : window->Panel().AllControls) {
                if (qobject_cast<CStaticCh *>(entry.control.data()))
                    continue;
                classes << QString::fromLatin1(entry.control->metaObject()->className());
                values[entry.name] = window->Panel().GetControlValue(entry.name);
                // The window has not been shown yet, so isVisible() would be false for all its
                // controls. isHidden() tells apart the one that was hidden explicitly.
                if (entry.name == QLatin1String("SECRET"))
                    secretHidden = entry.control->isHidden();
                if (auto *list = qobject_cast<CListBoxCh *>(entry.control.data()))
                    for (int i = 0; i < list->count(); ++i)
                        cities << list->itemText(i);
            }
            window->show();
            // The result is kept and checked after the click, because QVERIFY leaves a function
            // with a bare return, which a handler returning int does not allow.
            shown = QTest::qWaitForWindowExposed(window);
            clientroad::SaveScreenshot(window, QStringLiteral("panel-choices.png"));
            // The cast is needed because the return type of the lambda is deduced: the early
            // return gives an int, so this one must give an int too.
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        // Members of a group come before the group itself: two CRadioBtn and then their CGroupBox,
        // three CCheckButton and then theirs. The CCheckButton before the radio buttons is the
        // separate MARRIED box.
        QCOMPARE(classes, (QStringList{"CListBoxCh", "CDateTimeCtrlCh", "CCheckButton", "CRadioBtn",
                                       "CRadioBtn", "CGroupBox", "CCheckButton", "CCheckButton",
                                       "CCheckButton", "CGroupBox", "CCheckListBoxCh",
                                       "CRichEditCh", "CEditCh"}));
        QCOMPARE(cities, (QStringList{"北京", "上海", "广州"}));
        // value() gives an empty string for a name that was not collected, so a control that was
        // not built shows up here as a failed comparison.
        QCOMPARE(values.value(QStringLiteral("CITY")), QStringLiteral("上海"));
        QCOMPARE(values.value(QStringLiteral("BORN")), QStringLiteral("1985-06-01"));
        QCOMPARE(values.value(QStringLiteral("MARRIED")), QStringLiteral("是"));
        QCOMPARE(values.value(QStringLiteral("SEX")), QStringLiteral("女"));
        QCOMPARE(values.value(QStringLiteral("HOBBY")), QStringLiteral("读书;运动"));
        QCOMPARE(values.value(QStringLiteral("SKILLS")), QStringLiteral("Word;Excel"));
        QCOMPARE(values.value(QStringLiteral("MEMO")), QStringLiteral("常客，\r\n每月到店两次。"));
        QVERIFY(secretHidden);
        QVERIFY(shown);
        // Opening the window must not have raised a message box; if it did, the texts are printed
        // as the reason of the failure.
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // A list whose statement fails: the window opens with the list empty, and the user is told
    // which list failed and why, once.
    void failingListSaysWhy()
    {
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 3);
        QVERIFY(view);
        // Messages left by earlier steps are dropped, so that the count of one below belongs to
        // this window alone.
        prompt->boxes.clear();
        bool opened = false;
        // Starts at -1 so that a window without the list differs from one whose list is empty,
        // which gives 0.
        int cities = -1;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            opened = true;
            for (const CtrlEntry &entry : window->Panel().AllControls)
                if (auto *list = qobject_cast<CListBoxCh *>(entry.control.data()))
                    cities = list->count();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(3), Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(cities, 0);
        const QStringList shown = prompt->texts();
        // The size is compared first because a failed QCOMPARE leaves the slot, and first() must
        // not be called on an empty list.
        QCOMPARE(shown.size(), 1);
        // The message has to name the control, CITY. The database's own reason is looked for
        // separately with contains(), so the wording around it may vary.
        QVERIFY2(shown.first().startsWith(QStringLiteral("请求数据失败:\r\n列表\"CITY\"的语句执行失败: ")),
                 qPrintable(shown.first()));
        QVERIFY2(shown.first().contains(QStringLiteral("no such table: NoSuchCity")), qPrintable(shown.first()));
    }

    void exits()
    {
        // The reply is queued before close(), so a question raised while closing finds its answer
        // waiting.
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        // The frame is closed before ExitInstance(), and afterwards the application must no longer
        // hold a main frame; the frame member is not used again.
        app.ExitInstance();
        QVERIFY(!app.MainFrame());
    }
};

QTEST_MAIN(TestPanelChoices)
#include "tst_panelchoices.moc"
