/*
 * Edits the settings of a chart through widgets that hold copies of them. Run narrows the control
 * to a chart, and DoModal loads the widgets before the dialog is shown. OnInitDialog lists the
 * grids of the view, copies the chart's members and then derives the field lists from the selected
 * grid; a later change of grid derives them again. The chart is not written before OnOK has passed
 * its checks, so FillFieldLists can go back to it for the stored fields at any time. Grids and
 * fields are matched by name.
 */
#include "designer/CChartProperty.h"

#include "controls/CChartView.h"
#include "controls/CColorListBox.h"
#include "designer/CDlgView.h"
#include "designer/PropertyHelpers.h"
#include "foundation/ControlKinds.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "shell/OkCancelRow.h"
#include "shell/ResourceIcons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The ADO types of the columns a chart can draw: integers, floating and currency, boolean and
// numeric.
bool isNumericAdoType(int type)
{
    // FillFieldLists uses this to decide which columns enter the Y list. Text and date columns,
    // such as types 200 and 7, take the default branch and are offered as X field only.
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 11: case 16: case 17: case 18: case 19:
    case 20: case 21: case 131:
        return true;
    default:
        return false;
    }
}

// A stored text selected in a list of the chart dialog: exact first, then by prefix; an empty
// text selects nothing.
void selectStoredText(QComboBox *combo, const QString &text)
{
    // Cleared first because a combo selects its first item by itself when items are added to an
    // empty one. Without this, a chart with no stored grid would show the first grid as if it had
    // been stored.
    combo->setCurrentIndex(-1);
    if (!text.isEmpty())
        SelectComboText(combo, text);
}

QComboBox *namedCombo(QWidget *parent, const char *id, const QStringList &items = {})
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(id));
    combo->addItems(items);
    return combo;
}

QLineEdit *namedEdit(QWidget *parent, const char *id)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

} // namespace

// The position in this table ties a button to its type: button i has the object name 1012 + i, the
// icon 221 + i and the type ChartTypes[i]. For i = 3 that is button 1015, icon 224 and type 5. The
// values skip 4 and 7, so an index must never be stored as a type.
const int CChartProperty::ChartTypes[7] = {1, 2, 3, 5, 6, 8, 9};

// Builds the widgets and the layout; the grid names and the chart's values arrive with
// OnInitDialog. Chart and view are kept as plain pointers, so both must outlive the dialog.
CChartProperty::CChartProperty(CChartView *chart, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pChart(chart), m_pView(view)
{
    setObjectName(QStringLiteral("219"));
    setWindowTitle(QStringLiteral("Chart属性设置"));
    m_pName = namedEdit(this, "1021");
    m_pGrid = namedCombo(this, "1004");
    m_pGetData = namedCombo(this, "1005", {QStringLiteral("纵向取值"), QStringLiteral("横向取值")});
    m_pCaption = namedEdit(this, "1010");
    m_pLegend = namedCombo(this, "1024", {QStringLiteral("水平图例"), QStringLiteral("垂直图例")});
    m_pCoordinate = namedCombo(this, "1026", {"1", "2", "3", "4"});
    m_pAngle = namedCombo(this, "1025", {"0", "45", "90", "135", "180"});
    m_pXCaption = namedEdit(this, "1011");
    m_pYCaption = namedEdit(this, "1019");
    m_pHidden = new QCheckBox(QStringLiteral("控件隐藏"), this);
    m_pHidden->setObjectName(QStringLiteral("1039"));
    m_pSignField = namedCombo(this, "1002");
    m_pValueFields = new CColorListBox(this);
    m_pValueFields->setObjectName(QStringLiteral("1000"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件名称"), m_pName);
    form->addRow(QStringLiteral("表格窗口"), m_pGrid);
    form->addRow(QStringLiteral("取值方式"), m_pGetData);
    form->addRow(QStringLiteral("图表标题"), m_pCaption);
    form->addRow(QStringLiteral("显示方式"), m_pLegend);
    form->addRow(QStringLiteral("座标系"), m_pCoordinate);
    form->addRow(QStringLiteral("X轴字符角度"), m_pAngle);
    form->addRow(QStringLiteral("X轴标签"), m_pXCaption);
    form->addRow(QStringLiteral("Y轴标签"), m_pYCaption);
    form->addRow(QString(), m_pHidden);

    auto *types = new QGroupBox(QStringLiteral("图表类型"), this);
    auto *typeRow = new QHBoxLayout(types);
    // The group makes the buttons exclusive, so OnOK finds at most one of them checked.
    auto *typeGroup = new QButtonGroup(this);
    for (int i = 0; i < 7; ++i) {
        m_pTypes[i] = new QRadioButton(types);
        m_pTypes[i]->setObjectName(QString::number(1012 + i));
        m_pTypes[i]->setToolTip(QString::number(ChartTypes[i]));
        typeGroup->addButton(m_pTypes[i]);
        typeRow->addWidget(m_pTypes[i]);
    }

    auto *values = new QGroupBox(QStringLiteral("图表取值"), this);
    auto *valueForm = new QFormLayout(values);
    valueForm->addRow(QStringLiteral("X轴标志字段"), m_pSignField);
    valueForm->addRow(new QLabel(QStringLiteral("Y轴取值字段"), values));
    valueForm->addRow(m_pValueFields);

    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CChartProperty::OnOK);

    auto *columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addWidget(values);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(types);
    layout->addLayout(buttons.layout);
}

bool CChartProperty::Run(QWidget *control, CDlgView *view)
{
    // A null control or one of another class ends here with false, the same result as a cancelled
    // dialog.
    auto *chart = qobject_cast<CChartView *>(control);
    if (!chart)
        return false;
    CChartProperty dialog(chart, view, view);
    return dialog.DoModal() == 1;
}

int CChartProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CChartProperty::OnInitDialog()
{
    m_pCoordinate->setCurrentIndex(0);
    // Rebuilt on each opening from the controls now in the view; entries with a null control are
    // skipped. Adding the first name selects it, which selectStoredText corrects further down once
    // the chart's own grid is known.
    m_pGrid->clear();
    if (m_pView)
        for (const CtrlEntry &entry : std::as_const(m_pView->ControlList))
            if (entry.control && GetControlKind(entry.control) == CK_GRID)
                m_pGrid->addItem(entry.name);
    for (int i = 0; i < 7; ++i) {
        const QPixmap icon = ResourcePixmap(221 + i, 32);
        // Without its picture a button shows its type number, so the seven can still be told
        // apart.
        if (icon.isNull())
            m_pTypes[i]->setText(QString::number(ChartTypes[i]));
        else {
            m_pTypes[i]->setIcon(icon);
            m_pTypes[i]->setIconSize(QSize(32, 32));
        }
    }
    if (m_pChart) {
        m_pHidden->setChecked(m_pChart->Hidden == 1);
        m_pGetData->setCurrentIndex(m_pChart->ChartGetData);
        // A stored type that has no button, such as 4, leaves all of them unchecked; OnOK then
        // starts from the chart's own value.
        for (int i = 0; i < 7; ++i)
            if (ChartTypes[i] == m_pChart->ChartType)
                m_pTypes[i]->setChecked(true);
        m_pName->setText(m_pChart->Name);
        selectStoredText(m_pGrid, m_pChart->MastGrid);
        m_pCaption->setText(m_pChart->ChartCaption);
        m_pLegend->setCurrentIndex(m_pChart->LegendMode);
        SelectComboText(m_pAngle, QString::number(m_pChart->XAngle));
        SelectComboText(m_pCoordinate, QString::number(m_pChart->Coordinate));
        m_pXCaption->setText(m_pChart->XCaption);
        m_pYCaption->setText(m_pChart->YCaption);
    }
    // Must follow the selection of the grid, whose name it reads. Connecting afterwards keeps the
    // filling above from running grid statements on the first load, and the unique connection
    // keeps a second OnInitDialog from adding another run per change.
    FillFieldLists();
    connect(m_pGrid, &QComboBox::currentIndexChanged, this, &CChartProperty::FillFieldLists,
            Qt::UniqueConnection);
}

void CChartProperty::FillFieldLists()
{
    // Ticks and colours not yet applied are dropped here: after a change of grid the marks come
    // from the chart's stored fields again.
    m_pValueFields->clear();
    m_pSignField->clear();
    QList<DataReplyColumn> columns;
    if (m_pGrid->currentIndex() >= 0 && m_pView) {
        const QString gridName = m_pGrid->currentText();
        // The first entry with the name decides and ends the search. If its control is not a grid,
        // no statement runs and both lists stay empty.
        for (const CtrlEntry &entry : std::as_const(m_pView->ControlList)) {
            if (entry.name != gridName)
                continue;
            if (auto *grid = qobject_cast<CGridCtrl *>(entry.control.data()))
                QueryStatementColumns(grid->SQLText, &columns);
            break;
        }
    }
    // The X field list is sorted (ignoring case); the drawn fields keep the result's order.
    QStringList names;
    for (const DataReplyColumn &column : std::as_const(columns)) {
        names << column.name;
        if (isNumericAdoType(column.type))
            m_pValueFields->AddItem(column.name);
    }
    // The stable sort keeps names that differ only in case in the order of the result, so the list
    // looks the same on every fill.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_pSignField->addItems(names);
    // Undoes the automatic choice of the first name, so that an X field is either the stored one
    // or one the user picked.
    m_pSignField->setCurrentIndex(-1);
    if (!m_pChart)
        return;
    selectStoredText(m_pSignField, m_pChart->SignField);
    // Each entry is a field name, a dash and a colour number, cut at the first dash.
    // "amount-255;qty-128" ticks amount with colour 255 and qty with 128. An entry without a dash
    // is taken as a name alone, and a name that equals no item, case included, is passed over.
    for (const QString &entry : m_pChart->DataGetField.split(u';')) {
        const qsizetype dash = entry.indexOf(u'-');
        const QString field = dash < 0 ? entry : entry.left(dash);
        const quint32 colour = quint32(LeadingInt(dash < 0 ? QString() : entry.mid(dash + 1)));
        for (int i = 0; i < m_pValueFields->count(); ++i) {
            QListWidgetItem *item = m_pValueFields->item(i);
            if (item->text() != field)
                continue;
            item->setCheckState(Qt::Checked);
            CColorListBox::SetItemColour(item, colour);
        }
    }
}

void CChartProperty::OnOK()
{
    // With no chart there is nothing to write, so the dialog closes as cancelled and DoModal
    // returns 0.
    if (!m_pChart) {
        reject();
        return;
    }
    // Only shows the message; the caller has to return after it, which leaves the dialog open with
    // its entries intact.
    auto refuse = [this](const char *text) {
        platform::prompt().messageBox(this, QString::fromUtf8(text), QStringLiteral("警告"),
                                      platform::MB_OK);
    };
    // Every value is taken and checked first; the chart changes only when all checks pass.
    int chartType = m_pChart->ChartType;
    for (int i = 0; i < 7; ++i)
        if (m_pTypes[i]->isChecked()) {
            chartType = ChartTypes[i];
            break;
        }
    // The range is wider than the button table: a stored 4 or 7 passes when no button was checked
    // and is written back unchanged.
    if (chartType < 1 || chartType > 9) {
        refuse("图表类型没有选择");
        return;
    }
    const QString signField = m_pSignField->currentIndex() >= 0 ? m_pSignField->currentText() : QString();
    if (signField.isEmpty()) {
        refuse("标志字段没有选择");
        return;
    }
    // Builds the text that FillFieldLists takes apart: ticked items in list order, so amount with
    // colour 255 and qty with 128 become "amount-255;qty-128" after the join.
    QStringList drawn;
    for (int i = 0; i < m_pValueFields->count(); ++i) {
        const QListWidgetItem *item = m_pValueFields->item(i);
        if (item->checkState() == Qt::Checked && !item->text().isEmpty())
            drawn << item->text() + u'-' + QString::number(CColorListBox::ItemColour(item));
    }
    if (drawn.isEmpty()) {
        refuse("取值字段没有选择");
        return;
    }
    // A stored LegendMode outside the list shows as no selection. It is refused here, so -1 never
    // reaches the chart.
    const int legend = m_pLegend->currentIndex();
    if (legend < 0 || legend > 1) {
        refuse("显示方式没有选择");
        return;
    }

    m_pChart->ChartType = chartType;
    m_pChart->Hidden = m_pHidden->isChecked() ? 1 : 0;
    // A list with nothing selected keeps the chart's value.
    if (m_pGetData->currentIndex() >= 0)
        m_pChart->ChartGetData = m_pGetData->currentIndex();
    m_pChart->Name = m_pName->text();
    m_pChart->SignField = signField;
    m_pChart->DataGetField = drawn.join(u';');
    m_pChart->LegendMode = legend;
    // Angle and coordinate system are stored as the number shown, not as the position: the item
    // "45" has index 1 but stores 45. The value direction and the legend, in contrast, are stored
    // as positions.
    if (m_pAngle->currentIndex() >= 0)
        m_pChart->XAngle = LeadingInt(m_pAngle->currentText());
    if (m_pCoordinate->currentIndex() >= 0)
        m_pChart->Coordinate = LeadingInt(m_pCoordinate->currentText());
    m_pChart->XCaption = m_pXCaption->text();
    m_pChart->YCaption = m_pYCaption->text();
    m_pChart->ChartCaption = m_pCaption->text();
    if (m_pGrid->currentIndex() >= 0)
        m_pChart->MastGrid = m_pGrid->currentText();
    accept();
}
