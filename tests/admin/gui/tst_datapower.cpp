// The data-right dialog: comparisons offered by the field's ADO type, the value checks of a
// numeric field, conditions inserted from the combos under the selected item with keys that are
// never reused, the SQL the tree stands for (siblings "or", sub-conditions "and", values as
// literals) and the stored text read back into the same tree.
#include "admin/CDataPower.h"
#include "controls/CTreeCtr.h"
#include "tests/common/ScriptedPrompt.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Drives the dialog without showing it: a test sets the input fields, calls OnInitDialog, and then
// works the combos through their numeric object names. choose fills the three combos, insertUnder
// adds the selected parent and the insert call, and the tests read back the tree, the SQL or the
// recorded messages. FieldList, CtrlName and DataRight have to be set before OnInitDialog, which
// builds the combos and the tree from them. The prompt is a member, so its recorded boxes carry
// over from one data row to the next. The TYPE numbers here are ADO data types, such as 202 for
// text and 205 for long binary.
const QString kFields = QStringLiteral(
    "<Contents><ITEM TYPE=\"202\">Owner</ITEM><ITEM TYPE=\"3\">Amount</ITEM><ITEM TYPE=\"202\">Region"
    "</ITEM><ITEM TYPE=\"205\">Photo</ITEM><ITEM TYPE=\"11\">Paid</ITEM><ITEM TYPE=\"7\">Day</ITEM></Contents>");

QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

class TestDataPower : public QObject {
    Q_OBJECT
    ScriptedPrompt prompt;

    // The field goes first because the list of comparisons depends on its type; a symbol picked
    // earlier would belong to the previous field's list. findText gives -1 for a text that is not
    // listed, and index -1 clears the selection.
    static void choose(CDataPower &dialog, const QString &field, const QString &symbol, const QString &value)
    {
        auto *fields = dialog.findChild<QComboBox *>(QStringLiteral("1002"));
        fields->setCurrentIndex(fields->findText(field));
        auto *symbols = dialog.findChild<QComboBox *>(QStringLiteral("1003"));
        symbols->setCurrentIndex(symbols->findText(symbol));
        dialog.findChild<QComboBox *>(QStringLiteral("1024"))->setCurrentText(value);
    }

    // Tells success from refusal by the number of children: one more means the condition went in,
    // and the last child is returned. A refused value gives nullptr. This relies on new conditions
    // being appended at the end.
    static QTreeWidgetItem *insertUnder(CDataPower &dialog, QTreeWidgetItem *parent, const QString &field,
                                        const QString &symbol, const QString &value)
    {
        dialog.Tree()->setCurrentItem(parent);
        choose(dialog, field, symbol, value);
        const int before = parent->childCount();
        dialog.OnInsertCondition();
        return parent->childCount() > before ? parent->child(parent->childCount() - 1) : nullptr;
    }

private slots:
    // Text fields get one comparison more than numbers and dates, the " like " entry; booleans get
    // only four.
    void comparisonsByType_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("like");
        QTest::newRow("number") << "Amount" << 8 << false;
        QTest::newRow("boolean") << "Paid" << 4 << false;
        QTest::newRow("date") << "Day" << 8 << false;
        QTest::newRow("text") << "Region" << 9 << true;
    }
    void comparisonsByType()
    {
        QFETCH(QString, field);
        QFETCH(int, count);
        QFETCH(bool, like);
        CDataPower dialog;
        dialog.FieldList = kFields;
        dialog.OnInitDialog();
        auto *fields = dialog.findChild<QComboBox *>(QStringLiteral("1002"));
        // Photo has the binary type 205 and must not be offered as a field at all.
        QVERIFY(!comboTexts(fields).contains(QStringLiteral("Photo")));
        fields->setCurrentIndex(fields->findText(field));
        const QStringList symbols = comboTexts(dialog.findChild<QComboBox *>(QStringLiteral("1003")));
        QCOMPARE(symbols.size(), count);
        // The entry carries its own spaces, so the exact text with both blanks has to be looked
        // up.
        QCOMPARE(symbols.contains(QStringLiteral(" like ")), like);
    }

    // The numeric check goes by characters, not by the number as a whole: "1.2.3" is expected to
    // pass, while a letter or a thousands comma is refused. The date field takes its value without
    // such a check.
    void valueChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: inserted
        const QString notNumber = QStringLiteral("该字段为数值型,请输入数值型数据");
        QTest::newRow("negative decimal") << "Amount" << ">" << "-1.5" << QString();
        QTest::newRow("two points") << "Amount" << ">" << "1.2.3" << QString();
        QTest::newRow("letter") << "Amount" << ">" << "1a" << notNumber;
        QTest::newRow("comma") << "Amount" << ">" << "1,000" << notNumber;
        // UserName() is refused here but accepted for the text field Owner in the composed
        // condition below.
        QTest::newRow("built-in") << "Amount" << "=" << "UserName()" << notNumber;
        QTest::newRow("empty") << "Amount" << "=" << "" << QStringLiteral("请输入数值");
        QTest::newRow("boolean") << "Paid" << "=" << "yes" << notNumber;
        // A null test needs no value, so the empty box must not bring up the request for a number.
        QTest::newRow("null test") << "Amount" << " is null" << "" << QString();
        QTest::newRow("date unchecked") << "Day" << ">" << "2024-01-01" << QString();
        QTest::newRow("no comparison") << "Amount" << "" << "1" << QStringLiteral("请选择比较符");
    }
    void valueChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, symbol);
        QFETCH(QString, value);
        QFETCH(QString, message);
        CDataPower dialog;
        dialog.FieldList = kFields;
        dialog.OnInitDialog();
        // Drops boxes recorded by earlier rows, since the comparison below expects the exact list
        // for this row.
        prompt.boxes.clear();
        QTreeWidgetItem *item = insertUnder(dialog, dialog.Tree()->topLevelItem(0), field, symbol, value);
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A message and a new item exclude each other: a row either inserts silently or reports
        // and inserts nothing.
        QCOMPARE(item != nullptr, message.isEmpty());
    }

    void composedConditionAndStoredText()
    {
        CDataPower dialog;
        dialog.CtrlName = QStringLiteral("Grid1");
        dialog.FieldList = kFields;
        dialog.OnInitDialog();
        QTreeWidgetItem *root = dialog.Tree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Grid1"));
        QTreeWidgetItem *owner = insertUnder(dialog, root, QStringLiteral("Owner"), QStringLiteral("="),
                                             QStringLiteral("UserName()"));
        QVERIFY(owner);
        QVERIFY(insertUnder(dialog, owner, QStringLiteral("Amount"), QStringLiteral(">"), QStringLiteral("100")));
        QTreeWidgetItem *gone = insertUnder(dialog, root, QStringLiteral("Owner"), QStringLiteral("="),
                                            QStringLiteral("x"));
        // The key is read before the deletion, as the item must not be touched afterwards.
        const int goneKey = gone->data(0, Qt::UserRole).toInt();
        dialog.Tree()->setCurrentItem(gone);
        // Queued before the call because OnDeleteCondition asks for confirmation while it runs.
        prompt.answers.enqueue(platform::IDOK);
        dialog.OnDeleteCondition();
        QTreeWidgetItem *region = insertUnder(dialog, root, QStringLiteral("Region"), QStringLiteral(" like "),
                                              QStringLiteral("华东%"));
        // The key of the deleted condition must not come back, so the next one has to be larger.
        QVERIFY(region->data(0, Qt::UserRole).toInt() > goneKey);
        // Owner and its child Amount join with "and" in their own parentheses, then Region joins
        // as a sibling with "or". The number and UserName() stay bare, while the text value gets
        // quotes.
        const QString sql = QStringLiteral("((Owner=UserName() and Amount>100) or Region like '华东%')");
        QCOMPARE(dialog.ConditionText(), sql);
        QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("1011"))->toPlainText(), sql);

        // A quote stays inside the value.
        QTreeWidgetItem *quoted = insertUnder(dialog, region, QStringLiteral("Owner"), QStringLiteral("="),
                                              QStringLiteral("O'Brien"));
        QVERIFY(quoted);
        // With a child of its own, Region now gets parentheses too, and the quote in O'Brien is
        // doubled as an SQL literal needs.
        QCOMPARE(dialog.ConditionText(),
                 QStringLiteral("((Owner=UserName() and Amount>100) or (Region like '华东%' and Owner='O''Brien'))"));
        dialog.OnOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // A second dialog gets only the text stored by OnOK, so equal SQL shows that nothing was
        // lost on the way.
        CDataPower again;
        again.CtrlName = QStringLiteral("Grid1");
        again.FieldList = kFields;
        again.DataRight = dialog.DataRight;
        again.OnInitDialog();
        QCOMPARE(again.ConditionText(), dialog.ConditionText());
        // The tree label shows the value without the quotes that the SQL puts round it.
        QCOMPARE(again.Tree()->topLevelItem(0)->child(1)->text(0), QStringLiteral("Region like 华东%"));
    }
};

QTEST_MAIN(TestDataPower)
#include "tst_datapower.moc"
