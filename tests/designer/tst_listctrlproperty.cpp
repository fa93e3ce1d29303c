// The data-collection list's property dialog on the canvas: columns added, edited and deleted act
// on the control at once (its column document too) and mark the design modified even when the
// dialog is cancelled; "确定" writes name, restrictions and messages; the column dialog refuses
// what cannot be a column.
#include "controls/CSelfListCtrl.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CListCtrlProperty.h"
#include "designer/CSelfColSet.h"
#include "tests/designer/PropertyDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

const QString kTwoColumns = QStringLiteral(
    "<Data><COL FieldText=\"x\" FieldWidth=\"50\" ColType=\"1\" SelStr=\"\"/>"
    "<COL FieldText=\"y\" FieldWidth=\"60\" ColType=\"0\" SelStr=\"\"/></Data>");

// Fills the column dialog and presses "确定"; the dialog's result is what the run answers.
void fillColumn(CSelfColSet &set, const QString &name, const QString &width, int type,
                const QString &options)
{
    set.findChild<QLineEdit *>(QStringLiteral("name"))->setText(name);
    set.findChild<QLineEdit *>(QStringLiteral("width"))->setText(width);
    set.findChild<QComboBox *>(QStringLiteral("type"))->setCurrentIndex(type);
    set.findChild<QLineEdit *>(QStringLiteral("options"))->setText(options);
    props::Press(set, QStringLiteral("1"));
}

} // namespace

class TestListCtrlProperty : public QObject {
    Q_OBJECT

    std::unique_ptr<canvas::Fixture> f;
    CSelfListCtrl *list = nullptr;

private slots:
    void init()
    {
        f = std::make_unique<canvas::Fixture>();
        auto root = design::Window(QStringLiteral("W"), 600, 400);
        root->Children.push_back(design::CollectionGrid(QStringLiteral("List1"), kTwoColumns));
        QVERIFY(f->open(7, *root));
        list = qobject_cast<CSelfListCtrl *>(f->named(QStringLiteral("List1")));
        QVERIFY(list);
        QCOMPARE(list->Columns.size(), 2);
    }
    void cleanup() { f.reset(); }

    // A drop-down column with two options is stored as it was typed; name, restrictions and a
    // message row (with its empty EXPRESSIONPAR) are written on "确定".
    void addedColumnAndSettingsStoredOnOk()
    {
        props::Queue<CListCtrlProperty>(f->prompt, [this](CListCtrlProperty &d) {
            QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("name"))->text(), QStringLiteral("List1"));
            auto *fields = d.findChild<QListWidget *>(QStringLiteral("fields"));
            QCOMPARE(fields->count(), 2);
            // Both stored columns go; then one new column comes.
            for (int i = 0; i < 2; ++i) {
                fields->setCurrentRow(0);
                props::Press(d, QStringLiteral("deleteColumn"));
            }
            props::Queue<CSelfColSet>(f->prompt, [](CSelfColSet &set) {
                QCOMPARE(set.findChild<QLineEdit *>(QStringLiteral("width"))->text(), QStringLiteral("80"));
                fillColumn(set, QStringLiteral("c"), QStringLiteral("80"), 3, QStringLiteral("a#b"));
            });
            props::Press(d, QStringLiteral("addColumn"));
            QCOMPARE(fields->count(), 1);
            d.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("采集1"));
            for (const char *id : {"readOnly", "noAdd", "noDelete"})
                d.findChild<QCheckBox *>(QString::fromLatin1(id))->setChecked(true);
            d.Messages()->AppendRow({QStringLiteral("E1"), QStringLiteral("0"), QStringLiteral("22"),
                                     QStringLiteral("p"), QString()});
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, list);
        QCOMPARE(f->view->Modified, 1);
        const auto root = props::Saved(*f);
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("采集1"));
        QVERIFY(r);
        QCOMPARE(r->Str2, QStringLiteral("<Data><COL FieldText=\"c\" FieldWidth=\"80\" ColType=\"3\" "
                                         "SelStr=\"a#b\"/></Data>"));
        QVERIFY(r->Str3.contains(QStringLiteral("ACCEPT=\"E1\"")));
        QVERIFY(r->Str3.contains(QStringLiteral("EXPRESSIONPAR=\"\"")));
        QCOMPARE((QList<int>{r->Ext1, r->Ext2, r->Ext3}), (QList<int>{1, 1, 1}));
    }

    // Column changes stay when the dialog is cancelled, reach the column document at once and mark
    // the design modified; the name typed is not written.
    void cancelKeepsColumnChangesOnly()
    {
        props::Queue<CListCtrlProperty>(f->prompt, [this](CListCtrlProperty &d) {
            auto *fields = d.findChild<QListWidget *>(QStringLiteral("fields"));
            fields->setCurrentRow(1);
            props::Queue<CSelfColSet>(f->prompt, [](CSelfColSet &set) {
                QCOMPARE(set.findChild<QLineEdit *>(QStringLiteral("name"))->text(), QStringLiteral("y"));
                QCOMPARE(set.findChild<QLineEdit *>(QStringLiteral("width"))->text(), QStringLiteral("60"));
                fillColumn(set, QStringLiteral("y2"), QStringLiteral("70"), 2, QString());
            });
            props::Press(d, QStringLiteral("editColumn"));
            props::Queue<CSelfColSet>(f->prompt, [](CSelfColSet &set) {
                fillColumn(set, QStringLiteral("x"), QStringLiteral("90"), 1, QString());
            });
            props::Press(d, QStringLiteral("addColumn"));
            QCOMPARE(fields->count(), 3);
            d.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Other"));
            d.findChild<QCheckBox *>(QStringLiteral("readOnly"))->setChecked(true);
            props::Press(d, QStringLiteral("2"));
        });
        props::Properties(*f, list);
        QCOMPARE(f->view->Modified, 1);
        QCOMPARE(list->Columns.size(), 3);
        const auto root = props::Saved(*f);
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("List1"));
        QVERIFY(r);
        QCOMPARE(r->Str2, QStringLiteral(
            "<Data><COL FieldText=\"x\" FieldWidth=\"50\" ColType=\"1\" SelStr=\"\"/>"
            "<COL FieldText=\"y2\" FieldWidth=\"70\" ColType=\"2\" SelStr=\"\"/>"
            "<COL FieldText=\"x\" FieldWidth=\"90\" ColType=\"1\" SelStr=\"\"/></Data>"));
        QCOMPARE(r->Ext1, 0);
    }

    // Without a selection the edit and delete buttons do nothing; an empty name is refused and
    // nothing is written; every column deleted stores a Data root without COL.
    void emptyNameRefusedAndNoColumnsStored()
    {
        props::Queue<CListCtrlProperty>(f->prompt, [this](CListCtrlProperty &d) {
            auto *fields = d.findChild<QListWidget *>(QStringLiteral("fields"));
            fields->setCurrentRow(-1);
            props::Press(d, QStringLiteral("editColumn"));
            props::Press(d, QStringLiteral("deleteColumn"));
            QCOMPARE(fields->count(), 2);
            auto *name = d.findChild<QLineEdit *>(QStringLiteral("name"));
            name->clear();
            props::Press(d, QStringLiteral("1"));
            QVERIFY(d.result() != QDialog::Accepted);
            QCOMPARE(f->prompt.texts(), QStringList{QStringLiteral("请输入控件名称")});
            QCOMPARE(f->prompt.boxes.last().caption, QStringLiteral("提示"));
            QCOMPARE(list->Name, QStringLiteral("List1"));
            while (fields->count()) {
                fields->setCurrentRow(0);
                props::Press(d, QStringLiteral("deleteColumn"));
            }
            name->setText(QStringLiteral("List1"));
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, list);
        const auto root = props::Saved(*f);
        QCOMPARE(props::RecordNamed(*root, QStringLiteral("List1"))->Str2, QStringLiteral("<Data/>"));
        QCOMPARE(props::RecordNamed(*root, QStringLiteral("List1"))->Str3, QString());
    }

    // The column dialog checks in order and keeps the dialog open on the first failure.
    void columnRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("width not a number") << "" << "8a" << 3 << "" << "Please enter an integer.";
        QTest::newRow("no type") << "c" << "80" << -1 << "" << "请选择类型";
        QTest::newRow("no name") << "" << "0" << 3 << "" << "请输入列名";
        QTest::newRow("zero width") << "c" << "0" << 1 << "" << "请输入列宽";
        QTest::newRow("negative width") << "c" << "-5" << 1 << "" << "请输入列宽";
        QTest::newRow("drop-down without options") << "c" << "80" << 3 << "" << "请输入下拉选项";
    }
    void columnRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, width);
        QFETCH(int, type);
        QFETCH(QString, options);
        QFETCH(QString, message);
        bool stayedOpen = false;
        props::Queue<CSelfColSet>(f->prompt, [&](CSelfColSet &set) {
            fillColumn(set, name, width, type, options);
            stayedOpen = set.result() != QDialog::Accepted;
        });
        CSelfColSet set;
        QCOMPARE(set.DoModal(), 0);
        QVERIFY(stayedOpen);
        QCOMPARE(f->prompt.texts(), QStringList{message});
    }
};

QTEST_MAIN(TestListCtrlProperty)
#include "tst_listctrlproperty.moc"
