// The icon view's property dialog on the canvas over a real table: every setting written on
// "确定" into its slots, the key chain, rules reopening on their exact words and fields, the
// background pictures of the program's Res folder, stored keys kept when the query fails, the
// lists' refusals, and cancel leaving the view as it was.
#include "controls/CEditListCtrl.h"
#include "controls/CIconView.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CIconGridProperty.h"
#include "designer/CIconSitch.h"
#include "foundation/ProcessFacts.h"
#include "shell/RequestRoad.h"
#include "tests/designer/PropertyDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One stored rule whose word and field are both prefixes of others: 大于 begins 大于等于, and ID begins
// IDCARD. A lookup by prefix or substring could therefore land on the wrong entry when the rule is
// reopened.
const QString kRules = QStringLiteral(
    "<Contents><ITEM Logic=\"大于\" Value=\"5\" Icon=\"big.ico\">ID</ITEM></Contents>");
// EXPRESSIONPAR starts as "old" so that a test can tell a rewritten attribute from one merely
// copied through. The condition is stored escaped, x&gt;1 for x>1.
const QString kMessages = QStringLiteral(
    "<Contents><ITEM ACCEPT=\"L1\" SENDCON=\"0\" MESSAGETYPE=\"22\" MESSAGEPAR=\"p\" "
    "EXPRESSIONPAR=\"old\">x&gt;1</ITEM></Contents>");
// The menu row has no EXPRESSIONPAR, and its attributes must come back in this same order, because
// the test compares the whole ITEM as text.
const QString kMenu = QStringLiteral(
    "<Contents><ITEM MENU=\"打开\" ShowCon=\"1\" ACCEPT=\"E1\" SENDCON=\"0\" MESSAGETYPE=\"7\" "
    "MESSAGEPAR=\"q\">e</ITEM></Contents>");

} // namespace

// Each test follows one path: queue a callback on the fixture's prompt, open the dialog with
// props::Properties, let the callback work the widgets and press a button, then read the outcome
// from the record that props::Saved returns. Queuing has to come first, since the callback is what
// closes the dialog. The program folder is shared by all tests, while the canvas and its database
// are rebuilt for each one.
class TestIconViewProperty : public QObject {
    Q_OBJECT

    QTemporaryDir programDir;
    // Replaced in init and dropped in cleanup, so changes to the view, the table or the recorded
    // message boxes don't reach the next test.
    std::unique_ptr<canvas::Fixture> f;
    // Not owned: it points at the control on the current fixture's canvas and is valid only until
    // cleanup resets f.
    CIconView *icons = nullptr;

private slots:
    // Qt Test runs this once before the first test. The temporary folder is a member, so it
    // outlives every dialog that reads ProgramDir.
    void initTestCase()
    {
        InstallRequestRoad();
        // Pictures of the Res folder: .jpg in any case, not other kinds, not folders.
        QDir dir(programDir.path());
        // Creates Res itself as well as a folder with a picture's extension; without Res the files
        // below could not be opened.
        QVERIFY(dir.mkpath(QStringLiteral("Res/folder.jpg")));
        // Written with b before a, while the dialog test expects "a.jpg", "b.JPG", so creation
        // order must not show through in the list.
        for (const char *name : {"Res/b.JPG", "Res/a.jpg", "Res/c.png"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        g_process.ProgramDir = programDir.path();
    }

    void init()
    {
        f = std::make_unique<canvas::Fixture>();
        QVERIFY(f->db.isValid());
        // The table stays empty: the dialogs need only its column names. It must exist before a
        // dialog opens, or the view's query fails as in failedQueryAndListRefusals.
        QVERIFY(f->db.execute(QStringLiteral(
            "create table Car(ID integer, IDCARD varchar(18), NAME varchar(20))")));
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        root->Children.push_back(design::Label(QStringLiteral("L1")));
        root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("E1"), QRect(100, 10, 80, 22)));
        // The grid is there to be left out: the record count list is expected to offer L1, E1 and
        // D1, but not G1.
        root->Children.push_back(design::Grid(QStringLiteral("G1"), 0, QRect(10, 300, 200, 100)));
        root->Children.push_back(design::DropDown(QStringLiteral("D1"), QStringLiteral("a;b"), 0,
                                                  QString(), QRect(200, 10, 80, 20)));
        // The query names its columns in the reverse of the table's order, so the expected field
        // list NAME, IDCARD, ID shows that fields follow the query and not the table.
        auto view = design::IconView(QStringLiteral("Icon1"),
                                     QStringLiteral("select NAME,IDCARD,ID from Car"),
                                     QStringLiteral("NAME"), QRect(10, 40, 300, 200));
        view->Str3 = kRules;
        view->Str4 = kMessages;
        view->Str5 = kMenu;
        view->Str12 = QStringLiteral("ID");
        view->Str15 = QStringLiteral("L1");
        root->Children.push_back(std::move(view));
        QVERIFY(f->open(7, *root));
        // ParentID 7 is the window opened above. The row is offered as name and ID joined, "参数-8",
        // and that whole text is what the slot stores.
        QVERIFY(f->db.execute(
            QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(8,7,'参数',3)")));
        icons = qobject_cast<CIconView *>(f->named(QStringLiteral("Icon1")));
        QVERIFY(icons);
    }
    void cleanup() { f.reset(); }

    // Every setting lands in its slot; keys A, empty, B store A; a rule added through the rule
    // dialog; messages carry an empty EXPRESSIONPAR, menu rows none.
    void okWritesEverySlot()
    {
        // A failing QCOMPARE in here returns from the lambda only, not from the test, so the
        // remaining steps, including the press that closes the dialog, are skipped.
        props::Queue<CIconGridProperty>(f->prompt, [this](CIconGridProperty &d) {
            QCOMPARE(props::Items(props::Combo(d, "recordCountCtrl")), (QStringList{"", "L1", "E1", "D1"}));
            QCOMPARE(props::Combo(d, "recordCountCtrl")->currentText(), QStringLiteral("L1"));
            QCOMPARE(props::Combo(d, "pageCountCtrl")->currentIndex(), 0);
            QCOMPARE(props::Items(props::Combo(d, "backPicture")), (QStringList{"", "a.jpg", "b.JPG"}));
            QCOMPARE(props::Items(props::Combo(d, "paramWindow")), (QStringList{"", "参数-8"}));
            QCOMPARE(props::Combo(d, "iconSize")->currentText(), QStringLiteral("32*32"));
            QCOMPARE(props::Line(d, "tileWidth")->text(), QStringLiteral("70"));
            const QList<std::pair<const char *, const char *>> texts = {
                {"name", "Icon9"},         {"refreshSeconds", "30"}, {"titleField", "IDCARD"},
                {"positionField", "POS"}, {"tileWidth", "80"},      {"tileHeight", "90"},
                {"spaceX", "4"},           {"spaceY", "6"},          {"table", "Car"},
                {"defaultParams", "车牌号=0001&&型号=小车"},          {"pageSize", "20"}};
            // The texts go through fromUtf8 because defaultParams holds Chinese characters, which
            // fromLatin1 would garble.
            for (const auto &[id, text] : texts)
                props::Line(d, id)->setText(QString::fromUtf8(text));
            d.findChild<QPlainTextEdit *>(QStringLiteral("infoTip"))->setPlainText(QStringLiteral("提示"));
            props::Choose(d, "iconSize", QStringLiteral("48*48"));
            props::Choose(d, "backPicture", QStringLiteral("b.JPG"));
            props::Choose(d, "paramWindow", QStringLiteral("参数-8"));
            props::Choose(d, "recordCountCtrl", QStringLiteral("E1"));
            props::Choose(d, "pageCountCtrl", QStringLiteral("D1"));
            props::Choose(d, "pageIndexCtrl", QStringLiteral("L1"));
            props::Choose(d, "paramSource", QStringLiteral("工作窗口"));
            // The chain ends at the first empty key. With IDCARD, empty, ID the stored text is
            // "IDCARD", and the ID in third place is dropped.
            props::Choose(d, "key1", QStringLiteral("IDCARD"));
            props::Choose(d, "key2", QString());
            props::Choose(d, "key3", QStringLiteral("ID"));
            d.findChild<QCheckBox *>(QStringLiteral("layout"))->setChecked(true);
            d.findChild<QCheckBox *>(QStringLiteral("hidden"))->setChecked(true);
            // Queued inside the outer callback and before addRule is pressed, because that press
            // opens the rule dialog this callback answers.
            props::Queue<CIconSitch>(f->prompt, [](CIconSitch &rule) {
                QCOMPARE(props::Items(props::Combo(rule, "field")), (QStringList{"NAME", "IDCARD", "ID"}));
                // A new rule starts with no logic word chosen. No value is typed below either, so
                // the rule is stored with Value="".
                QCOMPARE(props::Combo(rule, "logic")->currentIndex(), -1);
                props::Choose(rule, "field", QStringLiteral("NAME"));
                props::Choose(rule, "logic", QStringLiteral("默认"));
                props::Line(rule, "icon")->setText(QStringLiteral("car.ico"));
                props::Press(rule, QStringLiteral("1"));
            });
            props::Press(d, QStringLiteral("addRule"));
            // Columns are receiver, SENDCON, message type, message parameter and condition.
            d.Messages()->AppendRow({QStringLiteral("E1"), QStringLiteral("1"), QStringLiteral("3"),
                                     QString(), QStringLiteral("y<2")});
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, icons);
        QCOMPARE(f->view->Modified, 1);
        const auto root = props::Saved(*f);
        // Looked up under the new name, so finding the record at all proves the rename was stored.
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("Icon9"));
        QVERIFY(r);
        QCOMPARE((QStringList{r->Str2, r->Str6, r->Str7, r->Str8, r->Str9, r->Str10, r->Str11,
                              r->Str12, r->Str13, r->Str14, r->Str15, r->Str16, r->Str17}),
                 (QStringList{"select NAME,IDCARD,ID from Car", "b.JPG", "提示", "IDCARD", "48*48",
                              "POS", "Car", "IDCARD", "参数-8", "车牌号=0001&&型号=小车", "E1", "D1",
                              "L1"}));
        // The first five numbers are the refresh seconds, tile width and height, and the two
        // spacings; the 20 is the page size.
        QCOMPARE((QList<int>{r->Int5, r->Int6, r->Int7, r->Int8, r->Int9, r->Int10, r->Int11, r->Ext1,
                             r->Ext2}),
                 (QList<int>{30, 80, 90, 4, 6, 1, 20, 1, 1}));
        QVERIFY(r->Str3.contains(QStringLiteral("<ITEM Logic=\"大于\" Value=\"5\" Icon=\"big.ico\">ID</ITEM>")));
        QVERIFY(r->Str3.contains(QStringLiteral("<ITEM Logic=\"默认\" Value=\"\" Icon=\"car.ico\">NAME</ITEM>")));
        // Two matches: the stored row, whose "old" was blanked, and the appended one.
        QCOMPARE(r->Str4.count(QStringLiteral("EXPRESSIONPAR=\"\"")), 2);
        QVERIFY(r->Str4.contains(QStringLiteral("x&gt;1")));
        QVERIFY(r->Str5.contains(QStringLiteral(
            "<ITEM MENU=\"打开\" ShowCon=\"1\" ACCEPT=\"E1\" SENDCON=\"0\" MESSAGETYPE=\"7\" "
            "MESSAGEPAR=\"q\">e</ITEM>")));
        QVERIFY(!r->Str5.contains(QStringLiteral("EXPRESSIONPAR")));
    }

    // A stored rule reopens on its exact word and field (大于, not 大于等于; ID, not IDCARD), as do
    // the stored keys; a size and picture not chosen store "32*32" and nothing.
    void storedValuesReopenExactly()
    {
        // A size the list doesn't offer, so the combo opens at index -1 and OK falls back to
        // "32*32".
        icons->IconSize = QStringLiteral("20*20");
        props::Queue<CIconGridProperty>(f->prompt, [this](CIconGridProperty &d) {
            QCOMPARE(props::Combo(d, "key1")->currentText(), QStringLiteral("ID"));
            QCOMPARE(props::Combo(d, "iconSize")->currentIndex(), -1);
            QCOMPARE(props::Combo(d, "backPicture")->currentText(), QString());
            auto *rules = d.findChild<QTableWidget *>(QStringLiteral("iconRules"));
            // editRule works on the current row; without one it only shows a message.
            rules->setCurrentCell(0, 0);
            QString field, logic;
            // Capturing the locals by reference works because the rule dialog opens and closes
            // within the editRule press, before they are compared.
            props::Queue<CIconSitch>(f->prompt, [&](CIconSitch &rule) {
                field = props::Combo(rule, "field")->currentText();
                logic = props::Combo(rule, "logic")->currentText();
                props::Press(rule, QStringLiteral("1"));
            });
            props::Press(d, QStringLiteral("editRule"));
            QCOMPARE(field, QStringLiteral("ID"));
            QCOMPARE(logic, QStringLiteral("大于"));
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, icons);
        const auto root = props::Saved(*f);
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("Icon1"));
        QCOMPARE(r->Str9, QStringLiteral("32*32"));
        QCOMPARE(r->Str6, QString());
        QCOMPARE(r->Str12, QStringLiteral("ID"));
        // The closing quote matters: it keeps 大于等于 from matching.
        QVERIFY(r->Str3.contains(QStringLiteral("Logic=\"大于\"")));
    }

    // A query that fails (the request path says why) offers no key: the stored keys stay. The rule and menu buttons refuse
    // what they cannot act on, and a rule is deleted only after Yes.
    void failedQueryAndListRefusals()
    {
        // Changed on the control after the canvas is open, so the query first fails when the
        // dialog opens.
        icons->Sql = QStringLiteral("select * from Missing");
        icons->KeyFields = QStringLiteral("ID;NAME");
        props::Queue<CIconGridProperty>(f->prompt, [this](CIconGridProperty &d) {
            QCOMPARE(props::Items(props::Combo(d, "key1")), QStringList{QString()});
            // The request path reported the failure itself.
            QVERIFY(!f->prompt.boxes.isEmpty());
            QVERIFY(f->prompt.texts().last().contains(QStringLiteral("no such table: Missing")));
            // Emptied so that the full list compared below holds only the refusals.
            f->prompt.boxes.clear();
            auto *rules = d.findChild<QTableWidget *>(QStringLiteral("iconRules"));
            rules->setCurrentCell(-1, -1);
            props::Press(d, QStringLiteral("editRule"));
            props::Press(d, QStringLiteral("deleteRule"));
            props::Press(d, QStringLiteral("addMenu"));
            rules->setCurrentCell(0, 0);
            // The answer must be queued before the press that asks the question.
            f->prompt.answers.enqueue(platform::IDNO);
            props::Press(d, QStringLiteral("deleteRule"));
            QCOMPARE(rules->rowCount(), 1);
            d.findChild<QPlainTextEdit *>(QStringLiteral("sql"))->clear();
            props::Press(d, QStringLiteral("editRule"));
            props::Press(d, QStringLiteral("addRule"));
            // Seven presses have led up to five boxes: deleteRule asked its question, and editRule
            // and addRule with the SQL cleared gave a single message between them.
            QCOMPARE(f->prompt.texts(),
                     (QStringList{"请选择行", "请选择行", "请先输入菜单项名称!", "是否删除当前行?",
                                  "当前数据源为空，无法进行图标编辑"}));
            QCOMPARE(f->prompt.boxes[3].style, unsigned(platform::MB_YESNO));
            f->prompt.answers.enqueue(platform::IDYES);
            props::Press(d, QStringLiteral("deleteRule"));
            QCOMPARE(rules->rowCount(), 0);
            auto *menu = d.findChild<QTableWidget *>(QStringLiteral("menuItems"));
            menu->setCurrentCell(0, 0);
            props::Press(d, QStringLiteral("deleteMenu"));
            d.Messages()->List()->setCurrentCell(0, 0);
            d.Messages()->OnDelete();
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, icons);
        const auto root = props::Saved(*f);
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("Icon1"));
        QCOMPARE(r->Str12, QStringLiteral("ID;NAME"));
        // With its last row deleted, a list stores empty text, not an empty Contents element.
        QCOMPARE((QStringList{r->Str2, r->Str3, r->Str4, r->Str5}), (QStringList{"", "", "", ""}));
    }

    // Cancel leaves every stored slot as it was; a number that is not one keeps OK from closing.
    void cancelLeavesTheViewAsItWas()
    {
        // Taken before the dialog opens, as the reference for the slot by slot comparison at the
        // end.
        const auto before = props::Saved(*f);
        props::Queue<CIconGridProperty>(f->prompt, [this](CIconGridProperty &d) {
            props::Line(d, "name")->setText(QStringLiteral("Other"));
            props::Line(d, "tileWidth")->setText(QStringLiteral("wide"));
            props::Choose(d, "key1", QStringLiteral("NAME"));
            d.findChild<QTableWidget *>(QStringLiteral("iconRules"))->setRowCount(0);
            // "wide" is no integer, so OK shows one message and the dialog stays open; the later
            // press of "2" is what ends it.
            props::Press(d, QStringLiteral("1"));
            QVERIFY(d.result() != QDialog::Accepted);
            QCOMPARE(f->prompt.texts(), QStringList{QStringLiteral("Please enter an integer.")});
            props::Press(d, QStringLiteral("2"));
        });
        props::Properties(*f, icons);
        QCOMPARE(f->view->Modified, 0);
        const auto after = props::Saved(*f);
        // Both records are found under Icon1, so the typed name "Other" must not have reached the
        // view either.
        QCOMPARE(props::StoredSlots(props::RecordNamed(*after, QStringLiteral("Icon1"))),
                 props::StoredSlots(props::RecordNamed(*before, QStringLiteral("Icon1"))));
    }
};

// Supplies main with the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestIconViewProperty)
#include "tst_iconviewproperty.moc"
