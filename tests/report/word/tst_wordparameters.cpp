// The editor of a button's Word parameter document over a real data service: documents read and
// written back (nesting, the focus flag's two spellings, FIELDSET left out, bad documents), the
// fields of a source (the window, a grid, an SQL text with parameters, names that give nothing),
// marks and bookmarks rebuilding FIELD, the settings of each item, the tree's commands through
// its context menu and by dragging, and the one call the message editor makes.
#include "controls/CTreeCtr.h"
#include "data/CDlgFile1.h"
#include "designer/records/NodeDesignReader.h"
#include "report/COutWordPar.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// "客户单": the window over the customers with a parameter, a label with its own statement, and
// the orders grid inside a group box.
NodeDesign customerWindow()
{
    // The title 客户单 also serves as a source name: a GRID whose CTRL holds it takes its fields from
    // this window's own statement.
    auto root = design::Window(QStringLiteral("客户单"), 600, 400);
    // No value for ?City is supplied in these tests, yet the window must still list ID, NAME and
    // CITY.
    root->Str3 = QStringLiteral("select * from Customer where CITY=?City order by ID");
    root->Children.push_back(design::Label(QStringLiteral("L1"), QRect(10, 10, 80, 20), QStringLiteral("客户"),
                                           QStringLiteral("select NAME from Customer")));
    auto box = design::GroupBox(QStringLiteral("框"));
    auto grid = design::Grid(QStringLiteral("Grid0"));
    // The grid sits one level down, in the group box, so finding Grid0 takes a search below the
    // window's direct children.
    grid->Str2 = QStringLiteral("select NO,AMOUNT from Orders WhereFilter() order by NO");
    box->Children.push_back(std::move(grid));
    root->Children.push_back(std::move(box));
    return DescribeDesign(*root);
}

// A text as the editor writes it in an attribute.
QString attributeText(QString text)
{
    // The ampersand has to be replaced first. With the order turned round, "<" would become "&lt;"
    // and then "&amp;lt;", and the document would hold the entity's letters instead of the sign.
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;")).replace(u'"', QStringLiteral("&quot;"));
}

// Column 1 holds the field name. A null result means the source listed no such field, so a caller
// that goes on to use the row has to check it first.
QTreeWidgetItem *fieldRow(COutWordPar &dialog, const QString &field)
{
    QTreeWidget *list = dialog.FieldList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == field)
            return list->topLevelItem(i);
    return nullptr;
}

// The rows of the field list as "mark|field|bookmark".
QStringList fieldRows(COutWordPar &dialog)
{
    QStringList rows;
    QTreeWidget *list = dialog.FieldList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        // A marked row has √ in column 0 and an unmarked one has nothing there, so CITY marked
        // with a bookmark reads "√|CITY|城市" and a bare ID reads "|ID|".
        rows << row->text(0) + u'|' + row->text(1) + u'|' + row->text(2);
    }
    return rows;
}

// Replaces the text of a box as typed (Chinese comes through the input method).
void typeInto(QLineEdit *edit, const QString &text)
{
    // Taking the focus also makes the box used before lose it, as happens when a user moves on.
    // The selection makes the new text replace the old instead of being inserted into it.
    edit->setFocus();
    edit->selectAll();
    // An input method event with an empty commit string brings no input and would leave the
    // selected text standing, so emptying a box goes through Backspace.
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
        return;
    }
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(edit, &typed);
}

// The tree item at a path of child positions under the root ("" is the root, "0.1" the second
// child of the first grid).
QTreeWidgetItem *treeItem(COutWordPar &dialog, const QString &path)
{
    QTreeWidgetItem *item = dialog.Tree()->topLevelItem(0);
    // Skipping empty parts makes "" give no steps, which leaves the root. A position that does not
    // exist gives null, and null is carried through the remaining steps instead of being
    // dereferenced.
    for (const QString &step : path.split(u'.', Qt::SkipEmptyParts))
        item = item ? item->child(step.toInt()) : nullptr;
    return item;
}

// Runs one command of the tree's context menu. The command works on the tree's current item and
// not on the one under the pointer, so callers set the current item first and the fixed point (5,
// 5) will do.
void contextCommand(COutWordPar &dialog, ScriptedPrompt &prompt, const QString &command)
{
    // The choice must be queued before the event is sent, because sendEvent returns only after the
    // menu has been handled.
    prompt.menuChoices.enqueue(command);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dialog.Tree()->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(dialog.Tree()->viewport(), &event);
}

// Written with the same attribute order, spelling and spacing as the dialog's own output, so that
// it can be compared with ParamText directly. Its items are "0" (the window), "0.0" (the detail
// grid inside it) and "1" (the SQL text).
const QString kNested = QStringLiteral(
    "<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"客户单\" DOT=\"单据.dotx\" Related=\"\" SPLIT=\"0\" Focus=\"1\">"
    "<GRID FIELD=\"NO;AMOUNT:金额\" CTRL=\"Grid0\" DOT=\"\" Related=\"NAME=CUSTOMER\" SPLIT=\"1\" Focus=\"0\"/>"
    "</GRID><GRID FIELD=\"NAME\" CTRL=\"select NAME from Customer where ID=?Edit0\" DOT=\"名单.dotx\" Related=\"\" "
    "SPLIT=\"0\" Focus=\"0\"/></Word>");

} // namespace

// The database and the prompt are made once and shared by all the tests, while each test opens a
// dialog of its own. A test that leaves a choice or a dialog handler queued in the prompt would
// pass it on to the next one.
class TestWordParameters : public QObject {
    Q_OBJECT
    std::unique_ptr<DesignDatabase> database;
    // Only its boxes are cleared between tests. Its list of menus keeps growing, and treeCommands
    // reads entry 0, so a test that opens a menu earlier would break that check.
    std::unique_ptr<ScriptedPrompt> prompt;

    // The dialog over the customer window with the document loaded.
    std::unique_ptr<COutWordPar> open(const QString &document)
    {
        // The window and the text are set before OnInitDialog, which fills the tree from them. The
        // dialog is not shown here; tests that need focus or real clicks show it themselves.
        auto dialog = std::make_unique<COutWordPar>();
        dialog->Window = customerWindow();
        dialog->ParamText = document;
        dialog->OnInitDialog();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        database = std::make_unique<DesignDatabase>();
        QVERIFY(database->isValid());
        // Orders is left without rows on purpose of the checks: a source's fields come from the
        // columns of its result, so Grid0 must list NO and AMOUNT even when the query finds
        // nothing.
        for (const char *sql : {
                 "create table Customer(ID integer primary key, NAME varchar(40), CITY varchar(20))",
                 "insert into Customer values(1,'O''Brien','Cork')",
                 "create table Orders(NO integer primary key, CUSTOMER varchar(40), AMOUNT numeric(10,2))",
             })
            QVERIFY2(database->execute(QString::fromUtf8(sql)), sql);
        prompt = std::make_unique<ScriptedPrompt>();
    }

    // Runs before each test function and each data row, so a test that reads the messages sees its
    // own.
    void init() { prompt->boxes.clear(); }

    // Loaded and written back through OK without a change.
    void documentsReadAndWritten_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("written");
        QTest::newRow("nested grids keep nesting and order") << kNested << kNested;
        // The root is accepted as WORD too, and comes back as Word. The written form always has
        // all six attributes, whatever the document left out.
        QTest::newRow("FOCUS read, Focus written; missing attributes empty or 0")
            << "<WORD><GRID CTRL=\"Grid0\" FOCUS=\"1\"/></WORD>"
            << "<Word><GRID FIELD=\"\" CTRL=\"Grid0\" DOT=\"\" Related=\"\" SPLIT=\"0\" Focus=\"1\"/></Word>";
        QTest::newRow("Focus wins over FOCUS")
            << "<Word><GRID Focus=\"0\" FOCUS=\"1\" SPLIT=\"1\"/></Word>"
            << "<Word><GRID FIELD=\"\" CTRL=\"\" DOT=\"\" Related=\"\" SPLIT=\"1\" Focus=\"0\"/></Word>";
        // FieldSet is dropped in either spelling together with its contents, but the GRID standing
        // beside it must survive as a child.
        QTest::newRow("FIELDSET and foreign elements left out")
            << "<Word><GRID FIELD=\"NAME\" CTRL=\"Grid0\" SPLIT=\"0\" Focus=\"0\"><FieldSet><NAME>NAME+'!'</NAME>"
               "</FieldSet><Note/><GRID CTRL=\"Grid0\"><FIELDSET><NO>1</NO></FIELDSET></GRID></GRID></Word>"
            << "<Word><GRID FIELD=\"NAME\" CTRL=\"Grid0\" DOT=\"\" Related=\"\" SPLIT=\"0\" Focus=\"0\">"
               "<GRID FIELD=\"\" CTRL=\"Grid0\" DOT=\"\" Related=\"\" SPLIT=\"0\" Focus=\"0\"/></GRID></Word>";
        // The line break has to be written as &#10;. An XML parser turns a bare line break inside
        // an attribute into a space, so the SQL would change at the next load.
        QTest::newRow("quotes, ampersands and line breaks in SQL")
            << "<Word><GRID FIELD=\"A\" CTRL=\"select a from t where b='x&amp;y' and c&lt;2&#10;and d=&quot;e&quot;\" "
               "DOT=\"\" Related=\"\" SPLIT=\"0\" Focus=\"0\"/></Word>"
            << "<Word><GRID FIELD=\"A\" CTRL=\"select a from t where b='x&amp;y' and c&lt;2&#10;and d=&quot;e&quot;\" "
               "DOT=\"\" Related=\"\" SPLIT=\"0\" Focus=\"0\"/></Word>";
        // The first GRID can be read before the error is met, but nothing of it may remain: a
        // broken document counts as an empty one.
        QTest::newRow("not well formed: the root only") << "<Word><GRID CTRL=\"Grid0\"></Word>" << "<Word/>";
        QTest::newRow("empty") << "" << "<Word/>";
    }
    void documentsReadAndWritten()
    {
        QFETCH(QString, document);
        QFETCH(QString, written);
        auto dialog = open(document);
        dialog->OnOK();
        QCOMPARE(dialog->ParamText, written);
        // OK accepts the dialog even after a document that could not be read, and ParamText is
        // then replaced by the bare root.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // Showing an item lists its source's fields.
    void sourceFields_data()
    {
        QTest::addColumn<QString>("ctrl");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("the window by name") << "客户单" << QStringList{"ID", "NAME", "CITY"};
        QTest::newRow("a grid inside a group box") << "Grid0" << QStringList{"NO", "AMOUNT"};
        // The blanks are ignored when the name is looked up but kept in the saved CTRL, since the
        // test compares the whole document afterwards.
        QTest::newRow("blanks around a name") << " Grid0 " << QStringList{"NO", "AMOUNT"};
        // One parameter stands bare and one inside quotes, and both must be dealt with before the
        // query can run. The field is listed under its alias 客户, not as NAME.
        QTest::newRow("SQL with parameters")
            << "select CITY, NAME as 客户 from Customer where ID=?Edit0 and NAME<>'?Edit1'"
            << QStringList{"CITY", "客户"};
        // L1 does exist and has a statement of its own, so the empty list shows that the kind of
        // control decides, not merely whether the name is found.
        QTest::newRow("a label is no source") << "L1" << QStringList{};
        QTest::newRow("no such control") << "Grid9" << QStringList{};
        QTest::newRow("a failing query") << "select X from Missing" << QStringList{};
    }
    void sourceFields()
    {
        QFETCH(QString, ctrl);
        QFETCH(QStringList, fields);
        // Built in the dialog's own written form, so that the same string serves as input and as
        // the expected output.
        const QString document =
            QStringLiteral("<Word><GRID FIELD=\"NAME\" CTRL=\"%1\" DOT=\"\" Related=\"\" SPLIT=\"0\" Focus=\"0\"/></Word>")
                .arg(attributeText(ctrl));
        auto dialog = open(document);
        dialog->Tree()->setCurrentItem(treeItem(*dialog, QStringLiteral("0")));
        // The index counts grids and leaves out the root: the first grid is 0, and the root itself
        // gives -1.
        QCOMPARE(dialog->CurrentIndex(), 0);
        QStringList listed;
        for (const QString &row : fieldRows(*dialog))
            listed << row.section(u'|', 1, 1);
        QCOMPARE(listed, fields);
        // The item keeps its FIELD whatever the list shows.
        dialog->OnOK();
        QCOMPARE(dialog->ParamText, document);
    }

    // Marks, bookmarks and a new source, each step as the user makes it, then OK. Steps: "+F" marks
    // field F, "-F" unmarks it, "F=text" types its bookmark, "@text" types a new source.
    void marksBuildField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("written");
        QTest::newRow("loaded marks; an unknown entry kept while nothing changes")
            << "CITY:城市;GONE" << QStringList{} << QStringList{"|ID|", "|NAME|", "√|CITY|城市"} << "CITY:城市;GONE";
        // FIELD is rebuilt from the marked rows from top to bottom, so NAME comes before CITY
        // although CITY was marked first. GONE has no row and therefore drops out.
        QTest::newRow("a mark rebuilds in list order and loses the unknown entry")
            << "CITY:城市;GONE" << QStringList{"+NAME"} << QStringList{"|ID|", "√|NAME|", "√|CITY|城市"}
            << "NAME;CITY:城市";
        QTest::newRow("a bookmark typed")
            << "NAME" << QStringList{"NAME=客户名称"} << QStringList{"|ID|", "√|NAME|客户名称", "|CITY|"}
            << "NAME:客户名称";
        QTest::newRow("a bookmark emptied: the field alone")
            << "NAME:客户名称" << QStringList{"NAME="} << QStringList{"|ID|", "√|NAME|", "|CITY|"} << "NAME";
        // The bookmark typed for CITY stays in its row without reaching FIELD. Once CITY is marked
        // it is written with it, giving "ID;CITY:城市".
        QTest::newRow("an unmarked row's bookmark is kept for its mark")
            << "" << QStringList{"CITY=城市", "+ID", "+CITY"} << QStringList{"√|ID|", "|NAME|", "√|CITY|城市"}
            << "ID;CITY:城市";
        QTest::newRow("unmarked") << "ID;NAME" << QStringList{"-ID"} << QStringList{"|ID|", "√|NAME|", "|CITY|"}
                                  << "NAME";
        // NAME is not among the fields of Grid0, so no row shows a mark, yet the saved FIELD is
        // still NAME.
        QTest::newRow("a new source keeps FIELD until a mark changes")
            << "NAME" << QStringList{"@Grid0"} << QStringList{"|NO|", "|AMOUNT|"} << "NAME";
        // The first mark made in the new source replaces the old FIELD entirely: NAME goes, AMOUNT
        // comes in, and the bookmark then makes it "AMOUNT:金额".
        QTest::newRow("a mark in the new source")
            << "NAME" << QStringList{"@Grid0", "+AMOUNT", "AMOUNT=金额"} << QStringList{"|NO|", "√|AMOUNT|金额"}
            << "AMOUNT:金额";
    }
    void marksBuildField()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        QFETCH(QString, written);
        auto dialog = open(QStringLiteral("<Word><GRID FIELD=\"%1\" CTRL=\"select ID,NAME,CITY from Customer\"/></Word>")
                               .arg(field));
        // The window has to be on screen, because typing a source depends on focus really moving
        // from one box to another.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->Tree()->setCurrentItem(treeItem(*dialog, QStringLiteral("0")));
        auto *mark = dialog->findChild<QCheckBox *>(QStringLiteral("1017"));
        auto *bookmark = dialog->findChild<QLineEdit *>(QStringLiteral("1020"));
        // Follows the source the item should have at the end: an "@" step changes it, and the
        // expected document is built from it.
        QString ctrl = QStringLiteral("select ID,NAME,CITY from Customer");
        for (const QString &step : steps) {
            if (step.startsWith(u'@')) {
                auto *source = dialog->findChild<QLineEdit *>(QStringLiteral("1010"));
                typeInto(source, step.mid(1));
                dialog->FieldList()->setFocus(); // leaving the box takes the source
                ctrl = step.mid(1);
                continue;
            }
            // An equals sign marks a bookmark step, so it is tested before the leading sign is cut
            // off. "NAME=" splits into NAME and an empty text, which typeInto turns into a
            // deletion.
            const bool typed = step.contains(u'=');
            const QString name = typed ? step.section(u'=', 0, 0) : step.mid(1);
            // Looked up afresh for each step, since a new source fills the list with other rows
            // and an earlier pointer could no longer be used.
            QTreeWidgetItem *row = fieldRow(*dialog, name);
            QVERIFY2(row, qPrintable(step));
            dialog->FieldList()->setCurrentItem(row);
            // Makes sure the selection has reached the boxes; otherwise the click or the typing
            // below would go to another field.
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("1019"))->text(), name);
            if (typed)
                typeInto(bookmark, step.section(u'=', 1));
            else if (mark->isChecked() != step.startsWith(u'+'))
                mark->click();
        }
        // Selecting the first row takes a bookmark still typed.
        dialog->FieldList()->setCurrentItem(dialog->FieldList()->topLevelItem(0));
        QCOMPARE(fieldRows(*dialog), shown);
        dialog->OnOK();
        // The sources used here contain no ampersand, angle bracket or double quote, so they can
        // be put into the expected text without attributeText.
        QCOMPARE(dialog->ParamText,
                 QStringLiteral("<Word><GRID FIELD=\"%1\" CTRL=\"%2\" DOT=\"\" Related=\"\" SPLIT=\"0\" Focus=\"0\"/></Word>")
                     .arg(written, ctrl));
    }

    // Each item shows and keeps its own settings; the root shows nothing and takes no edit.
    void itemSettings()
    {
        auto dialog = open(kNested);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *dot = dialog->findChild<QLineEdit *>(QStringLiteral("1011"));
        auto *related = dialog->findChild<QLineEdit *>(QStringLiteral("1014"));
        auto *fill = dialog->findChild<QRadioButton *>(QStringLiteral("1012"));
        auto *split = dialog->findChild<QRadioButton *>(QStringLiteral("1013"));
        auto *focus = dialog->findChild<QCheckBox *>(QStringLiteral("1016"));

        dialog->Tree()->setCurrentItem(treeItem(*dialog, QStringLiteral("0.0")));
        QCOMPARE(dot->text(), QString());
        QCOMPARE(related->text(), QStringLiteral("NAME=CUSTOMER"));
        QVERIFY(split->isChecked() && !focus->isChecked());
        // The marks and the bookmark are derived from the item's FIELD, "NO;AMOUNT:金额", matched
        // against the fields Grid0 offers.
        QCOMPARE(fieldRows(*dialog), (QStringList{"√|NO|", "√|AMOUNT|金额"}));
        fill->click();
        focus->click();
        typeInto(dot, QStringLiteral("明细.dotx"));
        typeInto(related, QStringLiteral("NAME=CUSTOMER;ID=CUSTID"));
        // Another item is shown: the typing went to the one shown before.
        dialog->Tree()->setCurrentItem(treeItem(*dialog, QStringLiteral("1")));
        QCOMPARE(dot->text(), QStringLiteral("名单.dotx"));
        // The focus box was ticked a moment ago for the other item. Finding it clear shows that
        // the boxes are loaded from the new item and do not carry over.
        QVERIFY(fill->isChecked() && !focus->isChecked());
        split->click();
        // The root: boxes keep their texts, edits change no item.
        dialog->Tree()->setCurrentItem(treeItem(*dialog, QString()));
        QCOMPARE(dialog->CurrentIndex(), -1);
        // If the root took edits, or passed them to the item shown last, root.dotx or a changed
        // Focus would turn up in the document compared below.
        typeInto(dot, QStringLiteral("root.dotx"));
        focus->click();
        dialog->OnOK();
        QCOMPARE(dialog->ParamText,
                 QStringLiteral(
                     "<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"客户单\" DOT=\"单据.dotx\" Related=\"\" SPLIT=\"0\" Focus=\"1\">"
                     "<GRID FIELD=\"NO;AMOUNT:金额\" CTRL=\"Grid0\" DOT=\"明细.dotx\" Related=\"NAME=CUSTOMER;ID=CUSTID\" "
                     "SPLIT=\"0\" Focus=\"1\"/></GRID><GRID FIELD=\"NAME\" CTRL=\"select NAME from Customer where ID=?Edit0\" "
                     "DOT=\"名单.dotx\" Related=\"\" SPLIT=\"1\" Focus=\"0\"/></Word>"));
    }

    // The context menu's commands and dragging: the saved nesting follows the tree.
    void treeCommands()
    {
        auto dialog = open(kNested);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        CTreeCtr *tree = dialog->Tree();
        // With no current item, adding and deleting must each answer with a message and leave the
        // tree as it was.
        tree->setCurrentItem(nullptr);
        contextCommand(*dialog, *prompt, QStringLiteral("增加子节点"));
        contextCommand(*dialog, *prompt, QStringLiteral("删除节点"));
        QCOMPARE(prompt->texts(), (QStringList{"请选择节点", "请选择要删除的节点"}));
        QCOMPARE(prompt->boxes.at(0).caption, QStringLiteral("提示"));
        QCOMPARE(prompt->menus.at(0), (QStringList{"增加子节点", "删除节点", "编辑节点"}));

        // A child under the second grid, then the first grid's detail deleted.
        tree->setCurrentItem(treeItem(*dialog, QStringLiteral("1")));
        contextCommand(*dialog, *prompt, QStringLiteral("增加子节点"));
        // The edit command may neither add an item nor change one: the document below holds a
        // single new child, with empty settings.
        contextCommand(*dialog, *prompt, QStringLiteral("编辑节点"));
        QCOMPARE(treeItem(*dialog, QStringLiteral("1.0"))->text(0), QStringLiteral("Grid"));
        tree->setCurrentItem(treeItem(*dialog, QStringLiteral("0.0")));
        contextCommand(*dialog, *prompt, QStringLiteral("删除节点"));
        // OnOK is called several times on this one dialog. Each call writes ParamText anew from
        // the tree, so every comparison covers all the changes made up to then.
        dialog->OnOK();
        QCOMPARE(dialog->ParamText,
                 QStringLiteral(
                     "<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"客户单\" DOT=\"单据.dotx\" Related=\"\" SPLIT=\"0\" Focus=\"1\"/>"
                     "<GRID FIELD=\"NAME\" CTRL=\"select NAME from Customer where ID=?Edit0\" DOT=\"名单.dotx\" Related=\"\" "
                     "SPLIT=\"0\" Focus=\"0\"><GRID FIELD=\"\" CTRL=\"\" DOT=\"\" Related=\"\" SPLIT=\"0\" Focus=\"0\"/>"
                     "</GRID></Word>"));

        // The second grid dragged onto the first: it moves there with its child.
        qint64 clock = 0;
        // The tree takes its time from this variable, so the press at 1000 and the move at 1200
        // are 200 apart however fast or slow the test runs.
        tree->TickCount = [&clock] { return clock; };
        // Both points are worked out before the press, while the rows still stand where they were.
        const QPoint from = tree->visualItemRect(treeItem(*dialog, QStringLiteral("1"))).center();
        const QPoint to = tree->visualItemRect(treeItem(*dialog, QStringLiteral("0"))).center() + QPoint(10, 0);
        clock = 1000;
        QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        clock = 1200;
        QTest::mouseMove(tree->viewport(), to);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        dialog->OnOK();
        QCOMPARE(dialog->ParamText,
                 QStringLiteral(
                     "<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"客户单\" DOT=\"单据.dotx\" Related=\"\" SPLIT=\"0\" Focus=\"1\">"
                     "<GRID FIELD=\"NAME\" CTRL=\"select NAME from Customer where ID=?Edit0\" DOT=\"名单.dotx\" Related=\"\" "
                     "SPLIT=\"0\" Focus=\"0\"><GRID FIELD=\"\" CTRL=\"\" DOT=\"\" Related=\"\" SPLIT=\"0\" Focus=\"0\"/>"
                     "</GRID></GRID></Word>"));

        // The root deleted: an empty document.
        tree->setCurrentItem(treeItem(*dialog, QString()));
        contextCommand(*dialog, *prompt, QStringLiteral("删除节点"));
        dialog->OnOK();
        QCOMPARE(dialog->ParamText, QStringLiteral("<Word/>"));
    }

    // The message editor's call: OK gives the edited text, cancel leaves it.
    void messageEditorCall()
    {
        QString parameter = kNested;
        // The handler is queued before the call because EditWordParameters returns only once its
        // dialog is finished; the handler stands in for the user and gives the dialog's result.
        prompt->dialogs.enqueue([](QObject *shown) {
            auto *dialog = qobject_cast<COutWordPar *>(shown);
            // The results look reversed for a reason: cancel is the expected outcome here, so a
            // dialog of another type answers Accepted and makes the check after the call fail.
            return dialog ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        QVERIFY(!EditWordParameters(nullptr, customerWindow(), &parameter));
        QCOMPARE(parameter, kNested);

        prompt->dialogs.enqueue([](QObject *shown) {
            auto *dialog = qobject_cast<COutWordPar *>(shown);
            // Here OK is expected, so a wrong dialog, or one that never appears, answers Rejected
            // and fails the check.
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->resize(680, 420);
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog))
                return int(QDialog::Rejected);
            dialog->Tree()->setCurrentItem(treeItem(*dialog, QStringLiteral("0")));
            dialog->findChild<QRadioButton *>(QStringLiteral("1013"))->click();
            // Selecting the row changes no data: NAME keeps its mark and its bookmark, and SPLIT
            // remains the one difference expected at the end.
            dialog->FieldList()->setCurrentItem(fieldRow(*dialog, QStringLiteral("NAME")));
            // The picture is saved only when the variable names a directory; an ordinary run
            // writes no file.
            const QString dir = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
            if (!dir.isEmpty())
                dialog->grab().save(dir + QStringLiteral("/word-parameters.png"));
            // Pressing the button itself, instead of calling OnOK, also checks that the button is
            // connected. If it were not, result() would not be Accepted.
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return dialog->result();
        });
        QVERIFY(EditWordParameters(nullptr, customerWindow(), &parameter));
        // The replacement hits just the first grid, the only one with SPLIT 0 and Focus 1
        // together. It works on a copy because replace changes the string it is called on.
        QCOMPARE(parameter, QString(kNested).replace(QStringLiteral("SPLIT=\"0\" Focus=\"1\""),
                                                     QStringLiteral("SPLIT=\"1\" Focus=\"1\"")));
    }
};

// This main creates a QApplication, which widgets need. The moc file is included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWordParameters)
#include "tst_wordparameters.moc"
