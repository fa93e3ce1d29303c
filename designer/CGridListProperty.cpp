/*
 * Edits one pick list through boxes that hold copies of its settings. EditGridListProperties hands
 * over the list and calls DoModal, which fills the boxes and then blocks until the dialog ends;
 * OnOK copies the boxes back and accepts. In between, a focus loss of the edited statement box
 * queries the statement, rebuilds the format rows from its columns and puts the list's stored
 * formats onto them. The flag m_bSqlChanged ties the text signal to that query, so merely passing
 * through the box costs none.
 */
#include "designer/CGridListProperty.h"

#include "controls/CEditListCtrl.h"
#include "controls/CGridList.h"
#include "designer/CDlgView.h"
#include "designer/ColumnFormatList.h"
#include "designer/PropertyHelpers.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CGridListProperty::CGridListProperty(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("414"));
    setWindowTitle(QStringLiteral("GridList属性"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("1010"));
    m_pSql = new QPlainTextEdit(this);
    m_pSql->setObjectName(QStringLiteral("1012"));
    // The box has no signal for losing the focus, so the dialog watches its events and eventFilter
    // picks out that one.
    m_pSql->installEventFilter(this);
    connect(m_pSql, &QPlainTextEdit::textChanged, this, [this] { m_bSqlChanged = true; });
    m_pValueField = new QLineEdit(this);
    m_pValueField->setObjectName(QStringLiteral("1011"));
    m_pFormats = new CEditListCtrl(this);
    m_pFormats->setObjectName(QStringLiteral("1000"));
    m_pRole = new QComboBox(this);
    m_pRole->setObjectName(QStringLiteral("1027"));
    m_pRole->addItems({QStringLiteral("提交"), QStringLiteral("仅显示")});
    m_pHidden = new QCheckBox(QStringLiteral("隐藏"), this);
    m_pHidden->setObjectName(QStringLiteral("1016"));

    auto *head = new QFormLayout;
    head->addRow(QStringLiteral("控件名称"), m_pName);
    head->addRow(QStringLiteral("取值列"), m_pValueField);
    head->addRow(QStringLiteral("控件作为:"), m_pRole);
    head->addRow(m_pHidden);
    auto *source = new QGroupBox(QStringLiteral("数据源"), this);
    (new QVBoxLayout(source))->addWidget(m_pSql);
    auto *formats = new QGroupBox(QStringLiteral("显示格式"), this);
    (new QVBoxLayout(formats))->addWidget(m_pFormats);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CGridListProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(source);
    layout->addWidget(formats, 1);
    layout->addLayout(buttons.layout);
    resize(480, 520);
}

// List has to be set before this call. Without it the boxes stay unfilled and OnOK accepts without
// storing anything.
int CGridListProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CGridListProperty::OnInitDialog()
{
    SetUpColumnFormatList(m_pFormats, {100, 100, 100, 100}, true);
    m_pRole->setCurrentIndex(-1);
    if (List) {
        m_pName->setText(List->Name);
        m_pSql->setPlainText(List->DataSql);
        m_pValueField->setText(List->ValueField);
        // The box has two items, so a stored role of 0 or 1 is selected, while 2, for example,
        // gives -1 and shows no selection.
        m_pRole->setCurrentIndex(List->Role >= 0 && List->Role < m_pRole->count() ? List->Role : -1);
        m_pHidden->setChecked(List->Hidden != 0);
        LoadColumnFormatRows(m_pFormats, List->ShowFormat);
    }
    // Showing the stored statement is no edit of it.
    m_bSqlChanged = false;
}

void CGridListProperty::OnSqlFocusLost()
{
    if (!m_bSqlChanged)
        return;
    // A failed query returns before the rows are touched. The flag stays set, so the next focus
    // loss tries again.
    QList<DataReplyColumn> columns;
    if (!QueryStatementColumns(m_pSql->toPlainText(), &columns))
        return;
    FillColumnFormatRows(m_pFormats, columns);
    // The list's stored formats, not the rows shown before; the type comes from the query.
    if (List)
        CopySavedColumnFormats(m_pFormats, List->ShowFormat);
}

void CGridListProperty::OnOK()
{
    if (List) {
        List->Name = m_pName->text();
        List->DataSql = m_pSql->toPlainText();
        List->ValueField = m_pValueField->text();
        List->Role = m_pRole->currentIndex();
        List->Hidden = m_pHidden->isChecked() ? 1 : 0;
        List->ShowFormat = ColumnFormatText(m_pFormats);
    }
    accept();
}

bool CGridListProperty::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on after the query, so the box still handles its own focus loss.
    if (watched == m_pSql && event->type() == QEvent::FocusOut)
        OnSqlFocusLost();
    return QDialog::eventFilter(watched, event);
}

// False stands for a control that is no CGridList (null included) as well as for a dialog left
// without OK.
bool EditGridListProperties(QWidget *control, CDlgView *view)
{
    auto *list = qobject_cast<CGridList *>(control);
    if (!list)
        return false;
    CGridListProperty dialog(view ? view->window() : nullptr);
    dialog.List = list;
    return dialog.DoModal() == 1;
}
