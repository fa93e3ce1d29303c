// The chart's property dialog on the canvas: what OK writes into the chart's slots, Cancel and
// every refusal leaving the chart as it was, the stored drawn fields with their colours, fields no
// longer numeric dropped, the stored grid chosen by its exact name, and the field lists of
// another grid re-selected from the stored values.
#include "controls/CChartView.h"
#include "controls/CColorListBox.h"
#include "data/ObjectArchive.h"
#include "designer/records/DesignRecord.h"
#include "tests/designer/CanvasFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace canvas;

namespace {

std::unique_ptr<CDlgFile1> recordOf(QWidget *control)
{
    auto r = std::make_unique<CDlgFile1>();
    r->Kind = GetControlKind(control);
    SaveDesignSlots(control, *r);
    return r;
}

QByteArray bytesOf(QWidget *control)
{
    return ObjectToBytes(*recordOf(control));
}

// The drawn-field list: text, checked and colour of each item.
QStringList valueItems(QDialog *dialog)
{
    QStringList out;
    auto *list = dialog->findChild<CColorListBox *>(QStringLiteral("1000"));
    for (int i = 0; i < list->count(); ++i)
        out << QStringLiteral("%1:%2:%3")
                   .arg(list->item(i)->text())
                   .arg(list->item(i)->checkState() == Qt::Checked ? 1 : 0)
                   .arg(CColorListBox::ItemColour(list->item(i)));
    return out;
}

QStringList comboItems(QDialog *dialog, const char *id)
{
    auto *combo = dialog->findChild<QComboBox *>(QString::fromLatin1(id));
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

template <class W>
W *child(QDialog *dialog, const char *id)
{
    return dialog->findChild<W *>(QString::fromLatin1(id));
}

void pressOk(QDialog *dialog)
{
    child<QPushButton>(dialog, "1")->click();
}

} // namespace

class TestChartProperty : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    // Grid10 stands before Grid1; the chart draws Grid1 with the stored fields.
    void open(int chartType = 3, int legend = 1, const QString &grid1Sql = "select NAME, AMOUNT, QTY from Sales")
    {
        f = std::make_unique<Fixture>();
        QVERIFY(f->db.isValid());
        QVERIFY(f->db.execute("create table Sales(NAME varchar(20), AMOUNT integer, QTY real)"));
        QVERIFY(f->db.execute("create table Stock(AMOUNT varchar(10), NAME varchar(20), QTY integer, CODE varchar(5))"));
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        auto grid10 = design::Grid(QStringLiteral("Grid10"), 0, QRect(10, 10, 200, 100));
        grid10->Str2 = QStringLiteral("select AMOUNT, NAME, QTY, CODE from Stock");
        auto grid1 = design::Grid(QStringLiteral("Grid1"), 0, QRect(10, 120, 200, 100));
        grid1->Str2 = grid1Sql;
        auto chart = design::Control(CK_CHART, QStringLiteral("Chart1"), QRect(250, 10, 200, 150));
        chart->Str2 = QStringLiteral("Grid1");
        chart->Str3 = QStringLiteral("NAME");
        chart->Str4 = QStringLiteral("AMOUNT-255;QTY-65280");
        chart->Str5 = QStringLiteral("销售");
        chart->Int5 = chartType;
        chart->Int7 = legend;
        chart->Int8 = 90;
        chart->Int9 = 2;
        root->Children.push_back(std::move(grid10));
        root->Children.push_back(std::move(grid1));
        root->Children.push_back(std::move(chart));
        QVERIFY(f->open(5, *root));
        m_chart = f->named(QStringLiteral("Chart1"));
        f->view->SelectedControl = m_chart;
    }
    // Held from the opening on: the canvas lists follow a name the dialog changes.
    QPointer<QWidget> m_chart;
    QWidget *chart() const { return m_chart; }
    // Opens the dialog through the property command and runs script in it.
    void runDialog(const std::function<int(QDialog *)> &script)
    {
        f->prompt.dialogs.enqueue([&](QObject *object) { return script(qobject_cast<QDialog *>(object)); });
        f->view->OnControlProperties();
    }

private slots:
    void cleanup() { f.reset(); }

    // OK writes every setting into its slot; the stored fields open checked in their colours.
    void okWritesTheSlots()
    {
        open();
        QStringList opened;
        QString openedGrid, openedSign, openedAngle, openedCoordinate;
        bool typeChecked = false;
        runDialog([&](QDialog *d) {
            opened = valueItems(d);
            openedGrid = child<QComboBox>(d, "1004")->currentText();
            openedSign = child<QComboBox>(d, "1002")->currentText();
            openedAngle = child<QComboBox>(d, "1025")->currentText();
            openedCoordinate = child<QComboBox>(d, "1026")->currentText();
            typeChecked = child<QRadioButton>(d, "1014")->isChecked();
            child<QLineEdit>(d, "1021")->setText(QStringLiteral("ChartX"));
            child<QComboBox>(d, "1002")->setCurrentText(QStringLiteral("AMOUNT"));
            child<QRadioButton>(d, "1018")->setChecked(true);
            child<QComboBox>(d, "1005")->setCurrentIndex(1);
            child<QLineEdit>(d, "1010")->setText(QStringLiteral("标题"));
            child<QComboBox>(d, "1024")->setCurrentIndex(0);
            child<QComboBox>(d, "1025")->setCurrentText(QStringLiteral("45"));
            child<QComboBox>(d, "1026")->setCurrentText(QStringLiteral("3"));
            child<QLineEdit>(d, "1011")->setText(QStringLiteral("X轴"));
            child<QLineEdit>(d, "1019")->setText(QStringLiteral("Y轴"));
            child<QCheckBox>(d, "1039")->setChecked(true);
            auto *list = child<CColorListBox>(d, "1000");
            list->item(0)->setCheckState(Qt::Unchecked);
            pressOk(d);
            return d->result();
        });
        QVERIFY(typeChecked);
        QCOMPARE(opened, (QStringList{"AMOUNT:1:255", "QTY:1:65280"}));
        QCOMPARE(openedGrid, QStringLiteral("Grid1"));
        QCOMPARE(openedSign, QStringLiteral("NAME"));
        QCOMPARE(openedAngle, QStringLiteral("90"));
        QCOMPARE(openedCoordinate, QStringLiteral("2"));
        QVERIFY(f->prompt.boxes.isEmpty());
        QCOMPARE(f->view->Modified, 1);
        const auto r = recordOf(chart());
        QCOMPARE((QStringList{r->Str1, r->Str2, r->Str3, r->Str4, r->Str5, r->Str6, r->Str7}),
                 (QStringList{"ChartX", "Grid1", "AMOUNT", "QTY-65280", "标题", "X轴", "Y轴"}));
        QCOMPARE((QList<int>{r->Int5, r->Int7, r->Int8, r->Int9, r->Int11, r->Ext1}),
                 (QList<int>{9, 0, 45, 3, 1, 1}));
    }

    // Cancel writes nothing, also after changes on screen.
    void cancelKeepsTheChart()
    {
        open();
        const QByteArray before = bytesOf(chart());
        runDialog([&](QDialog *d) {
            child<QLineEdit>(d, "1021")->setText(QStringLiteral("Other"));
            child<QRadioButton>(d, "1012")->setChecked(true);
            child<QPushButton>(d, "2")->click();
            return d->result();
        });
        QCOMPARE(bytesOf(chart()), before);
        QCOMPARE(f->view->Modified, 0);
    }

    // The four refusals come in their order, each leaving the chart as it was and the dialog open.
    void refusalsInOrderLeaveTheChart()
    {
        open(0, 5);
        auto stored = recordOf(chart());
        stored->Str3.clear();
        stored->Str4.clear();
        LoadDesignSlots(*stored, chart());
        const QByteArray before = bytesOf(chart());
        QList<QByteArray> during;
        QList<bool> stayed;
        runDialog([&](QDialog *d) {
            auto attempt = [&] {
                pressOk(d);
                during << bytesOf(chart());
                stayed << (d->result() != QDialog::Accepted);
            };
            child<QLineEdit>(d, "1021")->setText(QStringLiteral("Renamed"));
            attempt();
            child<QRadioButton>(d, "1012")->setChecked(true);
            attempt();
            child<QComboBox>(d, "1002")->setCurrentText(QStringLiteral("NAME"));
            attempt();
            child<CColorListBox>(d, "1000")->item(0)->setCheckState(Qt::Checked);
            attempt();
            child<QComboBox>(d, "1024")->setCurrentIndex(1);
            pressOk(d);
            return d->result();
        });
        QCOMPARE(f->prompt.texts(), (QStringList{"图表类型没有选择", "标志字段没有选择",
                                                  "取值字段没有选择", "显示方式没有选择"}));
        for (const auto &box : std::as_const(f->prompt.boxes))
            QCOMPARE(box.caption, QStringLiteral("警告"));
        QCOMPARE(stayed, (QList<bool>{true, true, true, true}));
        for (const QByteArray &bytes : std::as_const(during))
            QCOMPARE(bytes, before);
        const auto r = recordOf(chart());
        QCOMPARE(r->Str1, QStringLiteral("Renamed"));
        QCOMPARE(r->Int5, 1);
        QCOMPARE(r->Str4, QStringLiteral("AMOUNT-0"));
        QCOMPARE(r->Int7, 1);
    }

    // A grid whose statement fails leaves both lists empty: OK is refused and the stored fields
    // stay.
    void failedQueryKeepsTheStoredFields()
    {
        open(3, 1, QStringLiteral("select NAME from Missing"));
        const QByteArray before = bytesOf(chart());
        QStringList values;
        runDialog([&](QDialog *d) {
            values = valueItems(d) + comboItems(d, "1002");
            pressOk(d);
            child<QPushButton>(d, "2")->click();
            return d->result();
        });
        QVERIFY(values.isEmpty());
        // The failed request says so itself; the dialog adds only its refusal.
        QCOMPARE(f->prompt.texts().filter(QStringLiteral("没有选择")), QStringList{"标志字段没有选择"});
        QCOMPARE(bytesOf(chart()), before);
    }

    // Another grid refills both lists from its statement and re-selects the stored X field and
    // drawn fields, not what was chosen on screen; fields no longer numeric are dropped at OK.
    void anotherGridRefillsFromStoredValues()
    {
        open();
        QStringList grids, signs, values;
        QString sign;
        runDialog([&](QDialog *d) {
            grids = comboItems(d, "1004");
            child<QComboBox>(d, "1002")->setCurrentText(QStringLiteral("QTY"));
            child<CColorListBox>(d, "1000")->item(1)->setCheckState(Qt::Unchecked);
            child<QComboBox>(d, "1004")->setCurrentText(QStringLiteral("Grid10"));
            signs = comboItems(d, "1002");
            sign = child<QComboBox>(d, "1002")->currentText();
            values = valueItems(d);
            pressOk(d);
            return d->result();
        });
        QCOMPARE(grids, (QStringList{"Grid10", "Grid1"}));
        QCOMPARE(signs, (QStringList{"AMOUNT", "CODE", "NAME", "QTY"}));
        QCOMPARE(sign, QStringLiteral("NAME"));
        QCOMPARE(values, QStringList{"QTY:1:65280"});
        const auto r = recordOf(chart());
        QCOMPARE(r->Str2, QStringLiteral("Grid10"));
        QCOMPARE(r->Str4, QStringLiteral("QTY-65280"));
    }
};

QTEST_MAIN(TestChartProperty)
#include "tst_chartproperty.moc"
