/*
 * Edits one SQL calculation and maps fields of a result control to columns of the statement. The
 * choice of result control decides the rows of the replacement table, while the statement decides
 * what the second column offers. OnInitDialog builds the rows first, then the choices, and lastly
 * puts the stored pairs into the matching rows. While the dialog is open, a new result control
 * rebuilds the rows, and leaving the changed statement refreshes the choices. OnOK turns the table
 * back into the Shift text and accepts when nothing is missing.
 */
#include "designer/CSqlCalDlg.h"

#include "controls/CEditListCtrl.h"
#include "designer/CDlgView.h"
#include "designer/PropertyHelpers.h"
#include "foundation/ControlKinds.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSqlCalDlg::CSqlCalDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("237"));
    setWindowTitle(QStringLiteral("SQL计算设置"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("1010"));
    m_pNumber = new QLineEdit(this);
    m_pNumber->setObjectName(QStringLiteral("1019"));
    m_pNumber->setReadOnly(true);
    m_pStatement = new QPlainTextEdit(this);
    m_pStatement->setObjectName(QStringLiteral("1011"));
    m_pStatement->installEventFilter(this);
    connect(m_pStatement, &QPlainTextEdit::textChanged, this, [this] { m_bStatementChanged = true; });
    m_pMoment = new QComboBox(this);
    m_pMoment->setObjectName(QStringLiteral("1002"));
    m_pMoment->addItems({QStringLiteral("保存后"), QStringLiteral("新增后"), QStringLiteral("更新后"),
                         QStringLiteral("删除后")});
    m_pResult = new QComboBox(this);
    m_pResult->setObjectName(QStringLiteral("1003"));
    // Clearing the combo reports index -1, which is ignored here. A real choice rebuilds the table
    // and so drops the replacements entered for the former control.
    connect(m_pResult, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && !m_pResult->itemText(index).isEmpty())
            FillReplacedFields(m_pResult->itemText(index));
    });
    m_pShift = new CEditListCtrl(this);
    m_pShift->setObjectName(QStringLiteral("1000"));

    auto *result = new QHBoxLayout;
    result->addWidget(m_pResult, 1);
    result->addWidget(new QLabel(QStringLiteral("结果控件只能为主表"), this));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("SQL计算名称"), m_pName);
    form->addRow(QStringLiteral("编号"), m_pNumber);
    form->addRow(QStringLiteral("执行语句"), m_pStatement);
    form->addRow(QStringLiteral("触发时刻"), m_pMoment);
    form->addRow(QStringLiteral("结果控件"), result);
    form->addRow(QStringLiteral("字段替换"), m_pShift);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CSqlCalDlg::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
    resize(460, 520);
}

int CSqlCalDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// The columns are looked up when the statement loses the focus and not at each keystroke, and only
// if the text changed since the last lookup. The event is passed on to the base class, so the
// editor still handles its own loss of focus.
bool CSqlCalDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pStatement && event->type() == QEvent::FocusOut && m_bStatementChanged)
        FillReplacementChoices();
    return QDialog::eventFilter(watched, event);
}

// Expects the caller to have set the public members, View and CandidateResults among them, before
// DoModal. The order of the steps matters: stored pairs can only be placed once the rows of their
// result control exist.
void CSqlCalDlg::OnInitDialog()
{
    m_pName->setEnabled(!NameLocked);
    StyleReportList(m_pShift, true);
    m_pShift->setColumnCount(2);
    m_pShift->m_nColumnCount = 2;
    m_pShift->setHorizontalHeaderLabels({QStringLiteral("被替换字段"), QStringLiteral("替换字段")});
    m_pShift->setColumnWidth(0, 80);
    m_pShift->setColumnWidth(1, 80);
    // The replaced field names come from the result control, so the user may edit just the second
    // column.
    m_pShift->m_ReadOnlyColumns = {0};
    m_pShift->m_bEditLabels = true;

    m_pName->setText(Name);
    m_pNumber->setText(QString::number(Number));
    {
        const QSignalBlocker quiet(m_pStatement);
        m_pStatement->setPlainText(Statement);
    }
    // The stored moments 5 to 8 stand at the indexes 0 to 3: 7 selects index 2, 更新后. Any other
    // value, -1 included, selects nothing. OnOK adds the 5 again.
    m_pMoment->setCurrentIndex(Moment >= 5 && Moment <= 8 ? Moment - 5 : -1);

    {
        // Adding items to an empty combo selects the first one and would fill the table for it.
        // With the signals blocked, the rows are filled once, by the explicit call further down.
        const QSignalBlocker quiet(m_pResult);
        m_pResult->clear();
        // Splitting an empty string would yield one empty entry, hence the test.
        if (!CandidateResults.isEmpty())
            m_pResult->addItems(CandidateResults.split(QLatin1Char(';')));
        // The stored result control by its exact name: a prefix would take Grid10 for Grid1.
        SelectExactText(m_pResult, ResultCtrl);
    }
    FillReplacedFields(ResultCtrl);
    m_bStatementChanged = true;
    FillReplacementChoices();

    // Stored pairs go beside their replaced field; a pair whose field is not listed is dropped.
    const QStringList pairs = Shift.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        // The cut is at the first "=", so "a=b=c" puts "b=c" beside the field a. A piece without
        // "=" is skipped.
        const qsizetype at = pair.indexOf(QLatin1Char('='));
        if (at < 0)
            continue;
        const QString replaced = pair.left(at);
        for (int row = 0; row < m_pShift->rowCount(); ++row)
            if (m_pShift->GetCellText(row, 0) == replaced) {
                m_pShift->SetCellText(pair.mid(at + 1), row, 1);
                break;
            }
    }
}

// Rebuilds the table with one row per replaceable field of the result control, each with an empty
// replacement. The old rows go first, so an empty name or a missing view leaves an empty table.
void CSqlCalDlg::FillReplacedFields(const QString &resultCtrl)
{
    m_pShift->setRowCount(0);
    if (resultCtrl.isEmpty() || !View)
        return;
    QStringList fields;
    for (const CtrlEntry &entry : std::as_const(View->ControlList)) {
        if (entry.name != resultCtrl || !entry.control)
            continue;
        const int kind = GetControlKind(entry.control);
        // For a dialog the fields are the names of the view's static, edit, rich edit, list box
        // and date controls. For a grid they are the column names of its own SQL text. Other kinds
        // give no rows.
        if (kind == CK_DIALOG) {
            for (const CtrlEntry &other : std::as_const(View->ControlList)) {
                if (!other.control)
                    continue;
                const int k = GetControlKind(other.control);
                if (k == CK_STATIC || k == CK_EDIT || k == CK_RICHEDIT || k == CK_LISTBOX
                    || k == CK_DATETIME)
                    fields << other.name;
            }
        } else if (kind == CK_GRID) {
            if (auto *grid = qobject_cast<CGridCtrl *>(entry.control.data()))
                QueryStatementColumnNames(grid->SQLText, &fields);
        }
        // The first live control with the name settles the matter; later entries of the same name
        // are not looked at.
        break;
    }
    for (const QString &field : std::as_const(fields)) {
        const int row = m_pShift->rowCount();
        m_pShift->insertRow(row);
        m_pShift->setItem(row, 0, new QTableWidgetItem(field));
        m_pShift->setItem(row, 1, new QTableWidgetItem(QString()));
    }
}

// Offers the statement's columns in the replacement column. If the lookup fails, the former
// choices stay, and the flag is cleared all the same, so leaving the editor again without a change
// does not repeat the query.
void CSqlCalDlg::FillReplacementChoices()
{
    QStringList columns;
    if (QueryStatementColumnNames(m_pStatement->toPlainText(), &columns)) {
        // The empty choice lets the user take back a replacement, since OnOK leaves out rows
        // without one.
        columns.prepend(QString());
        m_pShift->SetColumnComboItems(1, columns);
    }
    m_bStatementChanged = false;
}

// The members take over the input before it is checked, so after a refusal they already hold the
// new values. They are meant to be read only when DoModal has returned 1.
void CSqlCalDlg::OnOK()
{
    Name = m_pName->text();
    Statement = m_pStatement->toPlainText();
    Moment = m_pMoment->currentIndex() >= 0 ? m_pMoment->currentIndex() + 5 : -1;
    // Without a selection the former ResultCtrl is kept, for instance when the stored control is
    // not among the candidates.
    if (m_pResult->currentIndex() >= 0)
        ResultCtrl = m_pResult->currentText();
    QStringList pairs;
    // Rows with the pairs a and x, b and nothing, c and y give "a=x;c=y".
    for (int row = 0; row < m_pShift->rowCount(); ++row) {
        const QString replacement = m_pShift->GetCellText(row, 1);
        if (!replacement.isEmpty())
            pairs << m_pShift->GetCellText(row, 0) + QLatin1Char('=') + replacement;
    }
    Shift = pairs.join(QLatin1Char(';'));

    // The first missing item is the one reported. At least one replacement is required, so a
    // result control without fields cannot be accepted.
    QString refusal;
    if (Name.isEmpty())
        refusal = QStringLiteral("名称不能为空");
    else if (Statement.isEmpty())
        refusal = QStringLiteral("SQL命令不能为空");
    else if (Moment < 0)
        refusal = QStringLiteral("未选触发时刻");
    else if (ResultCtrl.isEmpty())
        refusal = QStringLiteral("结果控件未选择");
    else if (Shift.isEmpty())
        refusal = QStringLiteral("替换字段未选择");
    if (!refusal.isEmpty()) {
        platform::prompt().messageBox(this, refusal, QString(), platform::MB_OK);
        return;
    }
    accept();
}
