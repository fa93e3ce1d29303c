/*
 * Edits what a grid does when rows are added, deleted and edited: the auto-numbered field with its
 * rule, seven tips and a list of row operations. OnInitDialog copies the grid's values into the
 * widgets, and the sheet later calls CheckPage and then WritePage to copy them back. The
 * operations take a second path: each button changes m_Operations and the table together and
 * passes the whole list to the grid through storeOperations. Entry i of m_Operations belongs to
 * table row i, and every handler relies on that.
 */
#include "designer/CGridModifySet.h"

#include "designer/CGridOprateDlg.h"
#include "designer/ReportListLook.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "shell/ComboUtils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// The tip boxes in id order, with their labels.
const char *const kTipIds[7] = {"1010", "1011", "1012", "1013", "1014", "1015", "1016"};
// Index i means the same tip in kTipIds, kTipLabels, m_pTips and tipSettings: 0-1 for adding, 2-4
// for deleting, 5-6 for editing. The layout loops use these bounds, so a new tip has to be put
// into all four at the same place. These labels are not ASCII and are therefore read with
// fromUtf8.
const char *const kTipLabels[7] = {"增加成功后提示:", "增加失败后提示:", "删除前提示:", "删除成功提示:",
                                   "删除失败提示:", "编辑成功提示:", "编辑失败提示:"};

// The grid's tip settings in the order of the boxes.
std::array<QString *, 7> tipSettings(CGridCtrl *grid)
{
    // The pointers lead to the grid's own members, so one table serves both reading in
    // OnInitDialog and writing in WritePage. They are valid only as long as the grid lives.
    return {&grid->AfterAddSuccessTip, &grid->AfterAddLostTip, &grid->BeforeDelTip,
            &grid->AfterDelSuccessTip, &grid->AfterDelLossTip, &grid->AfterEditSuccessTip,
            &grid->AfterEditLostTip};
}

// A row of the operation list: the icon number under "图标编号", the tip under "提示信息".
QStringList operationRow(const GridRowOperation &op)
{
    return {op.IMAGENUM, op.IMAGETIP};
}

} // namespace

CGridModifySet::CGridModifySet(QWidget *parent) : CGridSheetPage(parent)
{
    setObjectName(QStringLiteral("267"));
    m_pAutoField = new QComboBox(this);
    m_pAutoField->setObjectName(QStringLiteral("1028"));
    m_pAutoField->addItem(QString());
    // Adding the first item to an empty combo box makes it current, so the selection is taken back
    // here. Index -1 (nothing chosen) and index 0 (the empty item) mean different things in
    // WritePage.
    m_pAutoField->setCurrentIndex(-1);
    m_pRule = new QPlainTextEdit(this);
    m_pRule->setObjectName(QStringLiteral("1029"));
    for (int i = 0; i < 7; ++i) {
        m_pTips[i] = new QLineEdit(this);
        m_pTips[i]->setObjectName(QLatin1String(kTipIds[i]));
    }
    m_pOperations = new QTableWidget(this);
    m_pOperations->setObjectName(QStringLiteral("1000"));

    auto *autoGroup = new QGroupBox(QStringLiteral("自定义自动编号字段"), this);
    auto *autoLayout = new QFormLayout(autoGroup);
    autoLayout->addRow(QStringLiteral("编号字段"), m_pAutoField);
    autoLayout->addRow(m_pRule);
    auto *addGroup = new QGroupBox(QStringLiteral("增加"), this);
    auto *addLayout = new QVBoxLayout(addGroup);
    addLayout->addWidget(autoGroup);
    auto *addTips = new QFormLayout;
    addTips->addRow(QString::fromUtf8(kTipLabels[0]), m_pTips[0]);
    addTips->addRow(QString::fromUtf8(kTipLabels[1]), m_pTips[1]);
    addLayout->addLayout(addTips);
    addLayout->addWidget(new QLabel(QStringLiteral("行操作"), addGroup));
    addLayout->addWidget(m_pOperations);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<const char *, QString> ids[] = {
        {"1001", QStringLiteral("增加")}, {"1003", QStringLiteral("编辑")}, {"1002", QStringLiteral("删除")}};
    // Runs parallel to ids: entry i is the slot of button i. The object names do not follow the
    // visual order, as edit is "1003" and delete "1002".
    void (CGridModifySet::*actions[])() = {&CGridModifySet::OnAddOperation,
                                           &CGridModifySet::OnEditOperation,
                                           &CGridModifySet::OnDeleteOperation};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(ids[i].second, addGroup);
        button->setObjectName(QLatin1String(ids[i].first));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a tip box
        // could then press one of these.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, actions[i]);
        buttons->addWidget(button);
    }
    addLayout->addLayout(buttons);

    auto *deleteGroup = new QGroupBox(QStringLiteral("删除"), this);
    auto *deleteLayout = new QFormLayout(deleteGroup);
    for (int i = 2; i < 5; ++i)
        deleteLayout->addRow(QString::fromUtf8(kTipLabels[i]), m_pTips[i]);
    auto *editGroup = new QGroupBox(QStringLiteral("编辑"), this);
    auto *editLayout = new QFormLayout(editGroup);
    for (int i = 5; i < 7; ++i)
        editLayout->addRow(QString::fromUtf8(kTipLabels[i]), m_pTips[i]);
    auto *right = new QVBoxLayout;
    right->addWidget(deleteGroup);
    right->addWidget(editGroup);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(addGroup, 3);
    layout->addLayout(right, 2);
}

void CGridModifySet::OnInitDialog()
{
    SetReportListLook(m_pOperations, {QStringLiteral("图标编号"), QStringLiteral("提示信息")}, {132, 132});
    if (!Grid)
        return;
    m_pRule->setPlainText(Grid->AutoFieldRegulation);
    const auto tips = tipSettings(Grid);
    for (int i = 0; i < 7; ++i)
        m_pTips[i]->setText(*tips[i]);
    SelectAutoField(Grid->AutoField);
    // The operations the grid holds now: the buttons change them at once, whatever way the
    // sheet then ends.
    m_Operations = Grid->RowOperations();
    // Emptied first so that the table rows again match m_Operations from row 0 on.
    m_pOperations->setRowCount(0);
    for (const GridRowOperation &op : std::as_const(m_Operations))
        SetReportListRow(m_pOperations, -1, operationRow(op));
}

void CGridModifySet::SetFieldNames(const QStringList &fields)
{
    // Clearing also drops the selection, so the caller has to select the stored field again with
    // SelectAutoField afterwards.
    m_pAutoField->clear();
    m_pAutoField->addItem(QString());
    m_pAutoField->addItems(fields);
    m_pAutoField->setCurrentIndex(-1);
}

void CGridModifySet::SelectAutoField(const QString &field)
{
    if (!field.isEmpty())
        SelectComboString(field, m_pAutoField);
}

bool CGridModifySet::CheckPage()
{
    // Index 0 is the empty item and needs no rule. With the fields A and B in the list, choosing B
    // gives index 2 and an empty rule is refused.
    if (m_pAutoField->currentIndex() > 0 && m_pRule->toPlainText().isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("您设置了自动编号字段,但未设置编号规则"),
                                      QString(), platform::MB_OK);
        return false;
    }
    return true;
}

void CGridModifySet::WritePage()
{
    if (!Grid)
        return;
    // With index -1 the grid keeps its stored field; the empty item at index 0 clears it.
    if (m_pAutoField->currentIndex() >= 0)
        Grid->AutoField = m_pAutoField->currentText();
    Grid->AutoFieldRegulation = m_pRule->toPlainText();
    const auto tips = tipSettings(Grid);
    for (int i = 0; i < 7; ++i)
        *tips[i] = m_pTips[i]->text();
    Grid->SetRowOperations(m_Operations);
}

// Grid must not be null here; the three button handlers test it before they call.
void CGridModifySet::storeOperations()
{
    Grid->SetRowOperations(m_Operations);
    MarkDesignModified();
}

void CGridModifySet::OnAddOperation()
{
    if (!Grid)
        return;
    CGridOprateDlg dialog(this);
    dialog.View = View;
    dialog.Grid = Grid;
    if (dialog.DoModal() != 1)
        return;
    m_Operations.append(dialog.Operation);
    SetReportListRow(m_pOperations, -1, operationRow(dialog.Operation));
    storeOperations();
}

void CGridModifySet::OnEditOperation()
{
    // currentRow is -1 while no row is current, which the range test catches along with a missing
    // grid.
    const int row = m_pOperations->currentRow();
    if (!Grid || row < 0 || row >= m_Operations.size())
        return;
    CGridOprateDlg dialog(this);
    dialog.View = View;
    dialog.Grid = Grid;
    // Index and Operation both have to be set before DoModal, because the dialog loads its boxes
    // from Operation only when Index is not negative. Operation is a copy, so a cancelled dialog
    // leaves m_Operations as it was.
    dialog.Index = row;
    dialog.Operation = m_Operations.at(row);
    if (dialog.DoModal() != 1)
        return;
    m_Operations[row] = dialog.Operation;
    SetReportListRow(m_pOperations, row, operationRow(dialog.Operation));
    storeOperations();
}

void CGridModifySet::OnDeleteOperation()
{
    const int row = m_pOperations->currentRow();
    if (!Grid || row < 0 || row >= m_Operations.size())
        return;
    // The list and the table lose the same row before storing, which keeps the later rows paired.
    m_Operations.removeAt(row);
    m_pOperations->removeRow(row);
    storeOperations();
}
