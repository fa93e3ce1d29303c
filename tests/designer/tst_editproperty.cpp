// The edit box's property dialog on a live canvas over a real system database with a fixture
// table: 属性设置 opens it on the picked edit box; "应用" writes the basic settings, the assisted
// input (query as typed, display fields, replacement pairs, column formats) and the message list
// into the edit box and so into its design record; the test query runs with its parameters filled
// and stores the query at once; the ID-card mode keeps only the pairs; "退出" and a refused empty
// name leave the record as it was.
#include "controls/CEditCh.h"
#include "controls/CEditListCtrl.h"
#include "data/ObjectArchive.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CEditProperty.h"
#include "foundation/XmlItems.h"
#include "tests/designer/CanvasFixture.h"
#include "tests/designer/PropertyCommandRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using canvas::Fixture;
using propertydialog::Field;
using propertydialog::Press;
using propertydialog::RunPropertyCommand;

namespace {

constexpr int kWindowId = 10;
const QString kLookup = QStringLiteral("select A, AB from fx where ID=?ID");

// The window: the edit box E1 with a stored lookup, controls that take values (a submitting
// label among them) and some that do not, a group box with an edit, a tab page with two
// controls.
std::unique_ptr<CDlgFile1> editDesign()
{
    auto root = design::Window(QStringLiteral("W"), 700, 500);
    auto edit = design::Control(CK_EDIT, QStringLiteral("E1"), QRect(10, 10, 120, 22));
    edit->Str2 = QStringLiteral("默认");
    edit->Str6 = kLookup;
    edit->Str7 = QStringLiteral("A");
    edit->Str8 = QStringLiteral("idno=AB;gone=A");
    edit->Str9 = QStringLiteral(R"(<ITEM><ITEM WIDTH="60" PRECISION="2" DATEFORMAT="">A</ITEM></ITEM>)");
    edit->Str10 = QStringLiteral("select count(*) as Count from fx");
    edit->Ext2 = 1;
    root->Children.push_back(std::move(edit));
    root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("idno"), QRect(10, 40, 120, 22)));
    root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("name"), QRect(10, 70, 120, 22)));
    auto submitting = design::Label(QStringLiteral("L1"), QRect(150, 10, 80, 20), QStringLiteral("提交"));
    submitting->Int7 = 1;
    root->Children.push_back(std::move(submitting));
    root->Children.push_back(design::Label(QStringLiteral("L0"), QRect(150, 40, 80, 20), QStringLiteral("显示")));
    root->Children.push_back(design::Control(CK_BUTTON, QStringLiteral("B1"), QRect(150, 70, 80, 26)));
    root->Children.push_back(design::DateTime(QStringLiteral("D1"), 1, 0, QRect(250, 10, 160, 22)));
    auto group = design::GroupBox(QStringLiteral("GB"), 0, QRect(10, 110, 200, 120));
    group->Children.push_back(design::Control(CK_EDIT, QStringLiteral("GE"), QRect(20, 40, 120, 22)));
    root->Children.push_back(std::move(group));
    auto strip = design::TabStrip(QStringLiteral("T"), QRect(250, 110, 300, 200));
    auto page = design::TabPage(QStringLiteral("页"));
    page->Children.push_back(design::Control(CK_EDIT, QStringLiteral("PE"), QRect(10, 10, 120, 22)));
    page->Children.push_back(design::CheckBox(QStringLiteral("PC"), "1", "0", QRect(10, 40, 80, 20)));
    page->Children.push_back(design::Grid(QStringLiteral("PG"), 0, QRect(10, 70, 200, 80)));
    strip->Children.push_back(std::move(page));
    root->Children.push_back(std::move(strip));
    return root;
}

const CDlgFile1 *findRecord(const CDlgFile1 &record, const QString &name)
{
    for (const auto &child : record.Children) {
        if (child->Str1 == name)
            return child.get();
        if (const CDlgFile1 *inner = findRecord(*child, name))
            return inner;
    }
    return nullptr;
}

QStringList column(const CEditListCtrl *list, int c)
{
    QStringList cells;
    for (int row = 0; row < list->rowCount(); ++row)
        cells << list->GetCellText(row, c);
    return cells;
}

QStringList items(const QListWidget *list, bool checkedOnly = false)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (!checkedOnly || list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

int rowOf(const CEditListCtrl *list, const QString &first)
{
    return int(column(list, 0).indexOf(first));
}

// The items the drop-down editor of a cell offers.
QStringList dropDownItems(CEditListCtrl *list, int row, int c)
{
    list->setCurrentCell(row, c);
    list->OpenCellEditor(row, c);
    QStringList texts;
    if (CCellComboBox *combo = list->DropDownEditor()) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        combo->m_bCancelled = true;
        combo->Finish();
    }
    return texts;
}

} // namespace

class TestEditProperty : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    CEditCh *edit(const QString &name = QStringLiteral("E1")) const
    {
        return qobject_cast<CEditCh *>(f->named(name));
    }
    std::unique_ptr<CDlgFile1> root() const { return f->view->BuildRootRecord(); }

    // Runs the property command on the picked edit box; the script acts in the open dialog.
    bool runCommand(const std::function<void(CEditProperty *)> &script,
                    const QString &name = QStringLiteral("E1"))
    {
        return RunPropertyCommand<CEditProperty>(*f, edit(name), script);
    }

private slots:
    void init()
    {
        f = std::make_unique<Fixture>();
        QVERIFY(f->db.isValid());
        QVERIFY(f->db.execute("create table fx(ID int, A int, AB int, idno varchar(20))"));
        QVERIFY(f->db.execute("insert into fx values(0, 1, 2, '110')"));
        QVERIFY(f->open(kWindowId, *editDesign()));
        QVERIFY(edit());
    }
    void cleanup() { f.reset(); }

    // Opening shows the stored lookup: the columns run with ?ID as 0, A checked by its exact
    // name although AB follows it, its format, the stored pair of a listed control. Every field
    // changed and "应用": the record slots hold the new values, the query as typed.
    void okWritesEverySlot()
    {
        QueryLog log(f->db.gateway());
        QStringList shown, checked, formatFields, widths, replaced, pairs, sources;
        QString query;
        QVERIFY(runCommand([&](CEditProperty *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("EDIT属性设置"));
            auto *fields = Field<QListWidget>(d, "1001");
            auto *replacements = Field<CEditListCtrl>(d, "1063");
            auto *formats = Field<CEditListCtrl>(d, "1022");
            shown = items(fields);
            checked = items(fields, true);
            formatFields = column(formats, 0);
            widths = column(formats, 1);
            replaced = column(replacements, 0);
            pairs = column(replacements, 1);
            sources = dropDownItems(replacements, 0, 1);
            query = Field<QPlainTextEdit>(d, "1012")->toPlainText();

            Field<QLineEdit>(d, "1010")->setText(QStringLiteral("E2"));
            Field<QLineEdit>(d, "1011")->setText(QStringLiteral("9"));
            Field<QComboBox>(d, "1028")->setCurrentIndex(2);
            Field<QComboBox>(d, "1026")->setCurrentIndex(1);
            Field<QComboBox>(d, "1013")->setCurrentIndex(1);
            Field<QComboBox>(d, "1027")->setCurrentIndex(3);
            Field<QCheckBox>(d, "1039")->setChecked(true);
            Field<QCheckBox>(d, "1040")->setChecked(true);
            Field<QCheckBox>(d, "1017")->setChecked(false);
            Field<QComboBox>(d, "1024")->setCurrentIndex(1);
            Field<QPlainTextEdit>(d, "1014")->setPlainText(QStringLiteral("select 5"));
            fields->item(1)->setCheckState(Qt::Checked);
            replacements->SetCellText(QStringLiteral("A"), rowOf(replacements, "name"), 1);
            formats->SetCellText(QStringLiteral("80"), 1, 1);
            formats->SetCellText(QStringLiteral("日期"), 1, 3);
            d->MessagePanel()->AppendRow({"L1", "1", "22", "?E2", "?E2>0"});
            Press(d, "1");
        }));
        QCOMPARE(shown, (QStringList{"A", "AB"}));
        QCOMPARE(checked, (QStringList{"A"}));
        QCOMPARE(formatFields, (QStringList{"A", "AB"}));
        QCOMPARE(widths, (QStringList{"60", ""}));
        QCOMPARE(replaced, (QStringList{"E1", "idno", "name", "L1", "D1"}));
        QCOMPARE(pairs, (QStringList{"", "AB", "", "", ""}));
        QCOMPARE(sources, (QStringList{"", "A", "AB"}));
        QCOMPARE(query, kLookup);
        QVERIFY(!log.queries().isEmpty());
        QCOMPARE(log.queries().first().sql, QStringLiteral("select A, AB from fx where ID=0"));
        QCOMPARE(log.queries().first().pageSize, 1);

        QCOMPARE(f->view->Modified, 1);
        const auto saved = root();
        const CDlgFile1 *r = findRecord(*saved, QStringLiteral("E2"));
        QVERIFY(r);
        QCOMPARE(r->Str2, QStringLiteral("9"));
        QCOMPARE(r->Str6, kLookup);
        QCOMPARE(r->Str7, QStringLiteral("A;AB"));
        // The empty pairs are left out, the others keep the list order.
        QCOMPARE(r->Str8, QStringLiteral("idno=AB;name=A"));
        QList<XmlItem> formats;
        QVERIFY(ReadXmlItems(r->Str9, &formats));
        QCOMPARE(formats.size(), 2);
        QCOMPARE(formats[0].text, QStringLiteral("A"));
        QCOMPARE(formats[0].attribute("WIDTH"), QStringLiteral("60"));
        QCOMPARE(formats[0].attribute("PRECISION"), QStringLiteral("2"));
        QCOMPARE(formats[1].text, QStringLiteral("AB"));
        QCOMPARE(formats[1].attribute("WIDTH"), QStringLiteral("80"));
        QCOMPARE(formats[1].attribute("PRECISION"), QString());
        QCOMPARE(formats[1].attribute("DATEFORMAT"), QStringLiteral("日期"));
        QCOMPARE(r->Str10, QStringLiteral("select 5"));
        QList<XmlItem> messages;
        QVERIFY(ReadXmlItems(r->Str5, &messages));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("?E2>0"));
        QCOMPARE(messages[0].attribute("MESSAGEPAR"), QStringLiteral("?E2"));
        QVERIFY(messages[0].attributes.hasAttribute(QStringLiteral("EXPRESSIONPAR")));
        QCOMPARE(messages[0].attribute("EXPRESSIONPAR"), QString());
        QCOMPARE(r->Int6, 1);
        QCOMPARE(r->Int7, 2);
        QCOMPARE(r->Int11, 1);
        QCOMPARE(r->Int12, 3);
        QCOMPARE(r->Ext1, 1);
        QCOMPARE(r->Ext2, 0);
        QCOMPARE(r->Ext3, 1);
        QCOMPARE(r->Ext4, 1);
    }

    // An emptied name is refused with "控件名称不能为空" and the dialog stays open; "退出" then
    // leaves the record and the modified flag as they were.
    void emptyNameRefusedThenCancel()
    {
        const QByteArray before = ObjectToBytes(*root());
        bool stayedOpen = false;
        QVERIFY(runCommand([&](CEditProperty *d) {
            Field<QLineEdit>(d, "1011")->setText(QStringLiteral("new"));
            Field<QComboBox>(d, "1024")->setCurrentIndex(2);
            Field<QCheckBox>(d, "1017")->setChecked(false);
            d->MessagePanel()->AppendRow({"L1", "0", "22", "", ""});
            Field<QLineEdit>(d, "1010")->clear();
            Press(d, "1");
            stayedOpen = d->result() != QDialog::Accepted;
            Press(d, "2");
        }));
        QVERIFY(stayedOpen);
        QCOMPARE(f->prompt.texts(), QStringList{"控件名称不能为空"});
        QCOMPARE(f->prompt.boxes.first().caption, QString());
        QCOMPARE(f->view->Modified, 0);
        QCOMPARE(ObjectToBytes(*root()), before);
    }

    // "执行测试" stores the typed query at once and lists its columns; after "退出" the query
    // stays and the design is marked changed, the rest of the record is as it was.
    void testQueryStoredAtOnce()
    {
        const auto before = root();
        QStringList shown;
        QString countBox;
        QVERIFY(runCommand([&](CEditProperty *d) {
            Field<QPlainTextEdit>(d, "1012")->setPlainText(QStringLiteral("select idno from fx"));
            Field<QPlainTextEdit>(d, "1014")->setPlainText(QStringLiteral("select 1"));
            Field<QLineEdit>(d, "1010")->setText(QStringLiteral("other"));
            Press(d, "1006");
            shown = items(Field<QListWidget>(d, "1001"));
            countBox = Field<QPlainTextEdit>(d, "1014")->toPlainText();
            Press(d, "2");
        }));
        QCOMPARE(shown, QStringList{"IDNO"});
        QCOMPARE(countBox, QStringLiteral("select 1"));
        QCOMPARE(f->view->Modified, 1);
        const auto after = root();
        const CDlgFile1 *r = findRecord(*after, QStringLiteral("E1"));
        QVERIFY(r);
        QCOMPARE(r->Str6, QStringLiteral("select idno from fx"));
        const CDlgFile1 *old = findRecord(*before, QStringLiteral("E1"));
        QCOMPARE(r->Str7, old->Str7);
        QCOMPARE(r->Str10, old->Str10);
    }

    // The ID-card mode: the query box empties, the lists hold no fields and the pairs choose from
    // the card fields; "应用" stores only the pairs, in row order.
    void idCardModeStoresOnlyThePairs()
    {
        QStringList sources, shown;
        QString query;
        QVERIFY(runCommand([&](CEditProperty *d) {
            auto *replacements = Field<CEditListCtrl>(d, "1063");
            Field<QComboBox>(d, "1024")->setCurrentIndex(2);
            sources = dropDownItems(replacements, 0, 1);
            shown = items(Field<QListWidget>(d, "1001"));
            query = Field<QPlainTextEdit>(d, "1012")->toPlainText();
            replacements->SetCellText(QStringLiteral("身份证号码"), rowOf(replacements, "idno"), 1);
            replacements->SetCellText(QStringLiteral("姓名"), rowOf(replacements, "name"), 1);
            Press(d, "1");
        }));
        QCOMPARE(sources, QStringList{QString()} + IdCardFieldNames());
        QCOMPARE(sources.size(), 11);
        QVERIFY(shown.isEmpty());
        QCOMPARE(query, QString());
        const auto saved = root();
        const CDlgFile1 *r = findRecord(*saved, QStringLiteral("E1"));
        QCOMPARE(r->Ext1, 2);
        QCOMPARE(r->Str8, QStringLiteral("idno=身份证号码;name=姓名"));
        for (const QString &slot : {r->Str6, r->Str7, r->Str9, r->Str10})
            QCOMPARE(slot, QString());
    }

    // A query whose columns cannot be learnt lists nothing, adds no message to the request
    // path's report, and stores the query with a format document holding only its root.
    void noFormatRowsStoreTheRootAlone()
    {
        QStringList shown;
        const int boxesBefore = int(f->prompt.boxes.size());
        QVERIFY(runCommand([&](CEditProperty *d) {
            Field<QPlainTextEdit>(d, "1012")->setPlainText(QStringLiteral("select nosuch from nowhere"));
            Press(d, "1006");
            shown = items(Field<QListWidget>(d, "1001"));
            Press(d, "1");
        }));
        QVERIFY(shown.isEmpty());
        // Only the request path tells of the failure.
        const QStringList told = f->prompt.texts().mid(boxesBefore);
        QVERIFY(!told.isEmpty());
        for (const QString &text : told)
            QVERIFY2(text.contains(QStringLiteral("no such table: nowhere")), qPrintable(text));
        const auto saved = root();
        const CDlgFile1 *r = findRecord(*saved, QStringLiteral("E1"));
        QCOMPARE(r->Str6, QStringLiteral("select nosuch from nowhere"));
        QCOMPARE(r->Str7, QString());
        QList<XmlItem> formats;
        QVERIFY(ReadXmlItems(r->Str9, &formats));
        QVERIFY(formats.isEmpty());
        QVERIFY(r->Str9.contains(QStringLiteral("<ITEM/>")));
    }

    // The value range is enabled for numbers only, and stored also while it is disabled.
    void rangeStoredWhileDisabled()
    {
        bool enabledForText = true, enabledForNumbers = false;
        QVERIFY(runCommand([&](CEditProperty *d) {
            auto *range = Field<QComboBox>(d, "1027");
            auto *type = Field<QComboBox>(d, "1026");
            enabledForText = range->isEnabled();
            type->setCurrentIndex(1);
            enabledForNumbers = range->isEnabled();
            range->setCurrentIndex(4);
            type->setCurrentIndex(0);
            Press(d, "1");
        }));
        QVERIFY(!enabledForText);
        QVERIFY(enabledForNumbers);
        const auto saved = root();
        const CDlgFile1 *r = findRecord(*saved, QStringLiteral("E1"));
        QCOMPARE(r->Int6, 0);
        QCOMPARE(r->Int12, 4);
    }

    // The replacement rows: the controls that take values in the edit box's window or tab page,
    // in list order, the edit box itself among them; none in a group box.
    void replacementRows_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("window") << "idno" << QStringList{"E1", "idno", "name", "L1", "D1"};
        QTest::newRow("tab page") << "PE" << QStringList{"PE", "PC"};
        QTest::newRow("group box") << "GE" << QStringList{};
    }
    void replacementRows()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, rows);
        QStringList seen;
        QVERIFY(runCommand([&](CEditProperty *d) {
            seen = column(Field<CEditListCtrl>(d, "1063"), 0);
            Press(d, "2");
        }, edit));
        QCOMPARE(seen, rows);
    }
};

QTEST_MAIN(TestEditProperty)
#include "tst_editproperty.moc"
