/*
 * Picks a grid or icon view from the view's ControlList and settles three control names for it.
 * DoModal fills the list through OnInitDialog; choosing an entry runs OnSelectGrid, which puts the
 * names the control already holds, or generated ones, into the edits, where they can be changed.
 * OnOK copies the edits into the public members and compares them with the window's control names
 * before it accepts. The members are written before the dialog is accepted, so they are an answer
 * only when DoModal returned 1.
 */
#include "designer/CInputGridRecord.h"

#include "controls/CIconView.h"
#include "designer/CDlgView.h"
#include "foundation/ControlKinds.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void sayToGridRecord(QWidget *owner, const char *text)
{
    platform::prompt().messageBox(owner, QString::fromUtf8(text), QStringLiteral("提示"),
                                  platform::MB_OK);
}

// Every digit of a name, in order.
QString digitsOf(const QString &name)
{
    // Only ASCII 0 to 9 are kept, wherever they stand: "Grid1_20" gives "120", and a name without
    // digits gives the empty text.
    QString digits;
    for (const QChar c : name)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

} // namespace

CInputGridRecord::CInputGridRecord(CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pView(view)
{
    setObjectName(QStringLiteral("320"));
    setWindowTitle(QStringLiteral("给表格导入记录数组件"));
    m_pGrid = new QComboBox(this);
    m_pGrid->setObjectName(QStringLiteral("1002"));
    auto edit = [this](const char *id) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(id));
        return e;
    };
    auto note = [this](const char *id) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(id));
        return l;
    };
    m_pRecordCount = edit("1010");
    m_pRecordCountNote = note("1046");
    m_pPageCount = edit("1011");
    m_pPageCountNote = note("1047");
    m_pCurrentPage = edit("1012");
    m_pCurrentPageNote = note("1048");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("表格控件名称"), m_pGrid);
    form->addRow(QStringLiteral("记录数控件名称"), m_pRecordCount);
    form->addRow(QString(), m_pRecordCountNote);
    form->addRow(QStringLiteral("页数控件名称"), m_pPageCount);
    form->addRow(QString(), m_pPageCountNote);
    form->addRow(QStringLiteral("当前页控件名称"), m_pCurrentPage);
    form->addRow(QString(), m_pCurrentPageNote);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    // OK goes to OnOK rather than straight to accept, so a refused name leaves the dialog open
    // with what was typed.
    connect(buttons.ok, &QPushButton::clicked, this, &CInputGridRecord::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

int CInputGridRecord::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CInputGridRecord::OnInitDialog()
{
    m_pGrid->clear();
    if (m_pView)
        for (const CtrlEntry &entry : std::as_const(m_pView->ControlList)) {
            // An entry without a control gets -1 here, so GetControlKind is not called with null.
            const int kind = entry.control ? GetControlKind(entry.control) : -1;
            if (kind == CK_GRID || kind == CK_ICONVIEW)
                m_pGrid->addItem(entry.name);
        }
    // The dialog opens without a grid chosen.
    m_pGrid->setCurrentIndex(-1);
    // Connecting comes after the filling because a combo box selects the first item added to it,
    // which on the first opening would otherwise run OnSelectGrid. UniqueConnection keeps a
    // repeated DoModal from connecting the slot twice.
    connect(m_pGrid, &QComboBox::currentIndexChanged, this, &CInputGridRecord::OnSelectGrid,
            Qt::UniqueConnection);
}

void CInputGridRecord::OnSelectGrid()
{
    if (m_pGrid->currentIndex() < 0)
        return;
    GridName = m_pGrid->currentText();
    if (GridName.isEmpty()) {
        sayToGridRecord(this, "请选择要导入的表格名称");
        return;
    }
    QWidget *control = nullptr;
    // The combo box holds only names, so the control is looked up again. The first entry with the
    // name wins; without a match control stays null, both casts below give null and the edits keep
    // their text.
    if (m_pView)
        for (const CtrlEntry &entry : std::as_const(m_pView->ControlList))
            if (entry.name == GridName) {
                control = entry.control;
                break;
            }
    QString name, stored[3];
    if (auto *grid = qobject_cast<CGridCtrl *>(control)) {
        name = grid->Name;
        stored[0] = grid->RecordCountName;
        stored[1] = grid->RecordPageName;
        stored[2] = grid->CurPageName;
    } else if (auto *icons = qobject_cast<CIconView *>(control)) {
        name = icons->Name;
        stored[0] = icons->RecordCountCtrl;
        stored[1] = icons->PageCountCtrl;
        stored[2] = icons->PageIndexCtrl;
    } else {
        return;
    }
    // A name the control leaves unset is proposed from the digits of its own name.
    const QString digits = digitsOf(name);
    const char *words[3] = {"总记录数", "总页数", "当前页"};
    QLineEdit *edits[3] = {m_pRecordCount, m_pPageCount, m_pCurrentPage};
    QLabel *notes[3] = {m_pRecordCountNote, m_pPageCountNote, m_pCurrentPageNote};
    // Example: a grid named "Grid12" that has only RecordCountName set keeps that name and is
    // offered "总页数12" and "当前页12".
    for (int i = 0; i < 3; ++i) {
        QString value = stored[i];
        if (value.isEmpty()) {
            value = QString::fromUtf8(words[i]) + digits;
            notes[i]->setText(QString::fromUtf8(words[i]) + QStringLiteral("自动生成"));
        }
        edits[i]->setText(value);
    }
}

void CInputGridRecord::OnOK()
{
    GridName = m_pGrid->currentIndex() >= 0 ? m_pGrid->currentText() : QString();
    if (GridName.isEmpty()) {
        sayToGridRecord(this, "请选择要导入的表格名称");
        return;
    }
    RecordCountName = m_pRecordCount->text();
    PageCountName = m_pPageCount->text();
    CurrentPageName = m_pCurrentPage->text();
    if (RecordCountName.isEmpty() || PageCountName.isEmpty() || CurrentPageName.isEmpty()) {
        sayToGridRecord(this, "请将要导入的各项控件名称填写好");
        return;
    }
    // Every entry is compared with all three names, so the first clash in list order decides the
    // message. A name the grid already stored is refused as well while a control of that name
    // stands in the list. Without a view nothing is compared.
    if (m_pView)
        for (const CtrlEntry &entry : std::as_const(m_pView->ControlList)) {
            if (entry.name == RecordCountName) {
                sayToGridRecord(this, "已有控件与当前填写的记录数控件相同,请换一个不同的名称");
                return;
            }
            if (entry.name == PageCountName) {
                sayToGridRecord(this, "已有控件与当前填写的总页数控件相同,请换一个不同的名称");
                return;
            }
            if (entry.name == CurrentPageName) {
                sayToGridRecord(this, "已有控件与当前填写的当前页控件相同,请换一个不同的名称");
                return;
            }
        }
    accept();
}
