/*
 * Lets the user pick one of the view's grids and hands its sum and average lists back as text.
 * DoModal fills the combo box from the view's control list, choosing a grid copies its lists into
 * the two edits, and OnOK stores the grid's name and the edited texts in the public members before
 * accepting. The caller reads those members once DoModal has returned 1.
 */
#include "designer/CSumAvgInput.h"

#include "designer/CDlgView.h"
#include "foundation/ControlKinds.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void sayToSumAvg(QWidget *owner, const char *text)
{
    platform::prompt().messageBox(owner, QString::fromUtf8(text), QStringLiteral("提示"),
                                  platform::MB_OK);
}

} // namespace

CSumAvgInput::CSumAvgInput(CDlgView *view, QWidget *parent) : QDialog(parent), m_pView(view)
{
    setObjectName(QStringLiteral("321"));
    setWindowTitle(QStringLiteral("导入合计平均控件"));
    m_pGrid = new QComboBox(this);
    m_pGrid->setObjectName(QStringLiteral("1002"));
    m_pSums = new QLineEdit(this);
    m_pSums->setObjectName(QStringLiteral("1010"));
    m_pAvgs = new QLineEdit(this);
    m_pAvgs->setObjectName(QStringLiteral("1011"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("请选择表格控件"), m_pGrid);
    form->addRow(QStringLiteral("合计:"), m_pSums);
    form->addRow(QStringLiteral("平均:"), m_pAvgs);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CSumAvgInput::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

int CSumAvgInput::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CSumAvgInput::OnInitDialog()
{
    m_pGrid->clear();
    if (m_pView)
        for (const CtrlEntry &entry : std::as_const(m_pView->ControlList))
            if (entry.control && GetControlKind(entry.control) == CK_GRID)
                m_pGrid->addItem(entry.name);
    // Adding to an empty combo box selects its first item, so the index is reset to make the user
    // choose. The slot is connected only afterwards, so on the first opening this reset does not
    // call it; the unique connection keeps a further DoModal from connecting it twice.
    m_pGrid->setCurrentIndex(-1);
    connect(m_pGrid, &QComboBox::currentIndexChanged, this, &CSumAvgInput::OnSelectGrid,
            Qt::UniqueConnection);
}

void CSumAvgInput::OnSelectGrid()
{
    GridName = m_pGrid->currentIndex() >= 0 ? m_pGrid->currentText() : QString();
    if (GridName.isEmpty() || !m_pView)
        return;
    for (const CtrlEntry &entry : std::as_const(m_pView->ControlList))
        if (entry.name == GridName) {
            if (auto *grid = qobject_cast<CGridCtrl *>(entry.control.data())) {
                m_strLoadedSums = grid->SumField;
                m_strLoadedAvgs = grid->AvgField;
                m_pSums->setText(m_strLoadedSums);
                m_pAvgs->setText(m_strLoadedAvgs);
            }
            return;
        }
}

void CSumAvgInput::OnOK()
{
    GridName = m_pGrid->currentIndex() >= 0 ? m_pGrid->currentText() : QString();
    if (GridName.isEmpty()) {
        sayToSumAvg(this, "请选择要导入的表格名称");
        return;
    }
    // Refused only when both loaded lists are empty: a grid with sums but no averages passes.
    if (m_strLoadedSums.isEmpty() && m_strLoadedAvgs.isEmpty()) {
        sayToSumAvg(this, "表格中无合计或平均设置,不用导入");
        return;
    }
    // Taken after both checks, so a refusal leaves SumText and AvgText as they were.
    SumText = m_pSums->text();
    AvgText = m_pAvgs->text();
    accept();
}
