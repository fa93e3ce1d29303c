// The tree's property dialog on the canvas over a real table: fields and windows chosen from the
// lists the data service gives, every member written on "确定" (field types with their columns),
// the key chain, a changed data source taking the stored choices again, stored keys kept when
// the columns cannot be learned, and the auto-number rule demanded.
#include "controls/CTreeCtrlCh.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CTreeProperty.h"
#include "shell/RequestRoad.h"
#include "tests/designer/PropertyDialogFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// The data source text changed and left, as the user does it.
void changeSql(QWidget &d, const QString &sql)
{
    // Replacing the text is not enough for the dialog to list the new columns: that happens when
    // the editor is left. The focus-out event is therefore delivered by hand. sendEvent is
    // synchronous and does not take ownership, so the event can live on the stack and the combos
    // can be checked as soon as this returns.
    auto *edit = d.findChild<QPlainTextEdit *>(QStringLiteral("sql"));
    edit->setPlainText(sql);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

} // namespace

// Each test queues a script for the property dialog, opens the dialog through props::Properties,
// which runs that script, then reads the design back with props::Saved. Results are checked on the
// saved record rather than on the dialog's widgets. The script has to be queued before Properties
// is called.
class TestTreeProperty : public QObject {
    Q_OBJECT

    std::unique_ptr<canvas::Fixture> f;
    // Not owned: it points into the canvas held by f, so it is valid only between init and
    // cleanup.
    CTreeCtrlCh *tree = nullptr;

private slots:
    // Runs once, before the first init, whereas the fixture and its tables are rebuilt for each
    // test.
    void initTestCase() { InstallRequestRoad(); }

    void init()
    {
        f = std::make_unique<canvas::Fixture>();
        QVERIFY(f->db.isValid());
        QVERIFY(f->db.execute(QStringLiteral(
            "create table TreeT(ID integer, PID integer, NAME varchar(20), CODE varchar(10))")));
        QVERIFY(f->db.execute(QStringLiteral("insert into TreeT values(1,0,'根','01')")));
        auto root = design::Window(QStringLiteral("W"), 600, 400);
        auto t = design::Tree(QStringLiteral("Tree1"),
                              QStringLiteral("select * from TreeT WhereFilter()"),
                              QStringLiteral("TreeT"), QStringLiteral("ID"), QStringLiteral("PID"),
                              QStringLiteral("NAME"), 3);
        // Str12 is the auto-number field and Str13 its rule. Both are set so that the dialog opens
        // with a complete pair, which autoNumberNeedsRule then breaks by clearing the rule.
        t->Str12 = QStringLiteral("CODE");
        t->Str13 = QStringLiteral("R");
        root->Children.push_back(std::move(t));
        QVERIFY(f->open(7, *root));
        // Only rows under window 7 with node type 3 may be offered as dialogs. Row 10 has the
        // right parent but type 2, and row 11 has type 3 but parent 8, so 8 and 9 remain.
        for (const char *row : {"(8,7,'子窗口A',3)", "(9,7,'录入',3)", "(10,7,'操作',2)", "(11,8,'深处',3)"})
            QVERIFY(f->db.execute(
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values") +
                QString::fromUtf8(row)));
        tree = qobject_cast<CTreeCtrlCh *>(f->named(QStringLiteral("Tree1")));
        QVERIFY(tree);
    }
    void cleanup() { f.reset(); }

    // Opens on the stored choices; what is chosen lands in Str2-Str13, Int5, Int6 and Ext1;
    // keys A, A, B store A alone.
    void okWritesEveryMember()
    {
        // A failing QCOMPARE or QVERIFY in here returns from the lambda only: the remaining steps,
        // including the closing button, are skipped, while the test function itself goes on.
        props::Queue<CTreeProperty>(f->prompt, [](CTreeProperty &d) {
            // Entries read as node name, a dash and the node ID, after a blank first entry that
            // stands for no window.
            QCOMPARE(props::Items(props::Combo(d, "addDialog")), (QStringList{"", "子窗口A-8", "录入-9"}));
            // The columns come sorted by name, not in table order (ID, PID, NAME, CODE).
            QCOMPARE(props::Items(props::Combo(d, "idField")), (QStringList{"", "CODE", "ID", "NAME", "PID"}));
            QCOMPARE(props::Combo(d, "idField")->currentText(), QStringLiteral("ID"));
            QCOMPARE(props::Combo(d, "parentIdField")->currentText(), QStringLiteral("PID"));
            QCOMPARE(props::Combo(d, "nodeNameField")->currentText(), QStringLiteral("NAME"));
            QCOMPARE(props::Combo(d, "autoField")->currentText(), QStringLiteral("CODE"));
            QCOMPARE(props::Combo(d, "key1")->currentText(), QStringLiteral("ID"));
            QCOMPARE(props::Combo(d, "addDialog")->currentIndex(), 0);
            d.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Tree9"));
            d.findChild<QLineEdit *>(QStringLiteral("rootName"))->setText(QStringLiteral("全部"));
            d.findChild<QLineEdit *>(QStringLiteral("table"))->setText(QStringLiteral("T2"));
            d.findChild<QCheckBox *>(QStringLiteral("hidden"))->setChecked(true);
            props::Choose(d, "addDialog", QStringLiteral("录入-9"));
            props::Choose(d, "editDialog", QStringLiteral("子窗口A-8"));
            props::Choose(d, "idField", QStringLiteral("PID"));
            props::Choose(d, "parentIdField", QStringLiteral("ID"));
            props::Choose(d, "nodeNameField", QStringLiteral("CODE"));
            props::Choose(d, "autoField", QStringLiteral("NAME"));
            d.findChild<QPlainTextEdit *>(QStringLiteral("autoRule"))->setPlainText(QStringLiteral("R2"));
            // The repeated NAME ends the chain instead of being skipped: Str8 is expected to be
            // "NAME", not "NAME;CODE".
            props::Choose(d, "key1", QStringLiteral("NAME"));
            props::Choose(d, "key2", QStringLiteral("NAME"));
            props::Choose(d, "key3", QStringLiteral("CODE"));
            d.Messages()->AppendRow({QStringLiteral("L1"), QStringLiteral("0"), QStringLiteral("22"),
                                     QStringLiteral("p"), QString()});
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, tree);
        QCOMPARE(f->view->Modified, 1);
        // r points into the tree owned by root, so root must stay in scope while r is read.
        // Finding the record as "Tree9" already proves that the new name was written.
        const auto root = props::Saved(*f);
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("Tree9"));
        QVERIFY(r);
        QCOMPARE((QStringList{r->Str2, r->Str3, r->Str4, r->Str5, r->Str6, r->Str7, r->Str8, r->Str9,
                              r->Str10, r->Str12, r->Str13}),
                 (QStringList{"select * from TreeT WhereFilter()", "T2", "全部", "PID", "ID", "CODE",
                              "NAME", "录入-9", "子窗口A-8", "NAME", "R2"}));
        // Str11 is checked for a single attribute, which must be present even though it is empty;
        // the other cells of the appended row are not compared.
        QVERIFY(r->Str11.contains(QStringLiteral("EXPRESSIONPAR=\"\"")));
        // ID and PID are both integer columns, so swapping them leaves the two type numbers equal.
        // The swap itself shows only in Str5 and Str6.
        QCOMPARE(r->Int5, 3);
        QCOMPARE(r->Int6, 3);
        QCOMPARE(r->Ext1, 1);
    }

    // Leaving a changed data source lists its columns (no filter placeholder: "1=2" limits
    // nothing) and takes the stored choices again; the auto-number list is left without one, so
    // "确定" keeps the stored auto-number field.
    void changedSourceTakesStoredChoices()
    {
        props::Queue<CTreeProperty>(f->prompt, [](CTreeProperty &d) {
            // Moved off the stored values first; otherwise finding ID in both combos later would
            // not show that the stored choices were taken again.
            props::Choose(d, "idField", QStringLiteral("NAME"));
            props::Choose(d, "key1", QStringLiteral("CODE"));
            // TWICE exists only in this query, so seeing it in the key list proves that the
            // columns were read anew.
            changeSql(d, QStringLiteral("select NAME,ID,PID,CODE,ID*2 as TWICE from TreeT"));
            QVERIFY(props::Items(props::Combo(d, "key1")).contains(QStringLiteral("TWICE")));
            QCOMPARE(props::Combo(d, "idField")->currentText(), QStringLiteral("ID"));
            QCOMPARE(props::Combo(d, "key1")->currentText(), QStringLiteral("ID"));
            QCOMPARE(props::Combo(d, "autoField")->currentIndex(), -1);
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, tree);
        const auto root = props::Saved(*f);
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("Tree1"));
        QCOMPARE(r->Str2, QStringLiteral("select NAME,ID,PID,CODE,ID*2 as TWICE from TreeT"));
        QCOMPARE(r->Str12, QStringLiteral("CODE"));
        QCOMPARE(r->Str8, QStringLiteral("ID"));
        QCOMPARE(r->Str5, QStringLiteral("ID"));
    }

    // A data source that fails offers no columns: "确定" keeps every stored field and the keys.
    void failedQueryKeepsStoredFields()
    {
        // Set on the live control, not on the stored record, because the dialog opens on the
        // control's current values. Two keys are used so that losing the second one would be
        // noticed.
        tree->DataCommand = QStringLiteral("select * from Missing WhereFilter()");
        tree->KeyFields = QStringLiteral("ID;PID");
        props::Queue<CTreeProperty>(f->prompt, [](CTreeProperty &d) {
            // The key list still has its blank entry, while the ID field has no selection at all
            // (-1).
            QCOMPARE(props::Items(props::Combo(d, "key1")), QStringList{QString()});
            QCOMPARE(props::Combo(d, "idField")->currentIndex(), -1);
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, tree);
        const auto root = props::Saved(*f);
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("Tree1"));
        QCOMPARE((QStringList{r->Str5, r->Str6, r->Str7, r->Str8, r->Str12}),
                 (QStringList{"ID", "PID", "NAME", "ID;PID", "CODE"}));
        QCOMPARE(r->Int5, 3);
    }

    // An auto-number field without a rule is refused and nothing is written; cancel then leaves
    // the record as it was.
    void autoNumberNeedsRule()
    {
        // Taken before the dialog opens, as the reference for the comparison at the end.
        const auto before = props::Saved(*f);
        props::Queue<CTreeProperty>(f->prompt, [this](CTreeProperty &d) {
            d.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Tree9"));
            props::Choose(d, "key1", QStringLiteral("PID"));
            d.findChild<QPlainTextEdit *>(QStringLiteral("autoRule"))->clear();
            props::Press(d, QStringLiteral("1"));
            // The refusal must leave the dialog open, so the script can go on to check the message
            // and the untouched control before it cancels.
            QVERIFY(d.result() != QDialog::Accepted);
            QCOMPARE(f->prompt.texts(), QStringList{QStringLiteral("您设置了自动编号字段,但未设置编号规则")});
            QCOMPARE(f->prompt.boxes.last().caption, QString());
            QCOMPARE(tree->Name, QStringLiteral("Tree1"));
            props::Press(d, QStringLiteral("2"));
        });
        props::Properties(*f, tree);
        // Read before the second save, so the value reflects the dialog alone.
        QCOMPARE(f->view->Modified, 0);
        const auto after = props::Saved(*f);
        const CDlgFile1 *a = props::RecordNamed(*before, QStringLiteral("Tree1"));
        // Searching for the old name returns null if "Tree9" had been written, hence the check
        // before the members are read.
        const CDlgFile1 *b = props::RecordNamed(*after, QStringLiteral("Tree1"));
        QVERIFY(a && b);
        // The script moved key1 to PID and emptied the rule, so Str8 and Str13 would differ here
        // if the refused input had reached the control.
        QCOMPARE((QStringList{b->Str1, b->Str8, b->Str12, b->Str13}),
                 (QStringList{a->Str1, a->Str8, a->Str12, a->Str13}));
    }
};

// Creates the QApplication that the widgets need, then runs the slots. The moc include has to
// follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTreeProperty)
#include "tst_treeproperty.moc"
