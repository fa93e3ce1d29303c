/*
 * Fills the editing form from a TransactionValues, keeps the parameter table in step with the
 * query, and on OK turns the entries back into a TransactionValues. The constructor copies the
 * given values into m_values and shows them; from then on the widgets hold the working state.
 * Leaving the query field after an edit passes through eventFilter to OnSqlChanged, which adjusts
 * the parameter rows. OnOK builds a fresh set and assigns it to m_values only after the last
 * check, so Values() still returns the original set after a cancel or a refused OK.
 */
#include "reminders/CTransactionSet.h"

#include "foundation/WholeWords.h"
#include "reminders/core/ReminderEngine.h"
#include "platform/Prompt.h"
#include "reminders/ParameterList.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Used both to read the stored start time and to write it back, so a change here makes times
// stored earlier unreadable.
const QString kStartFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QLineEdit *lineEdit(QWidget *parent, int id, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

QPlainTextEdit *textEdit(QWidget *parent, int id, const QString &text)
{
    auto *edit = new QPlainTextEdit(text, parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

} // namespace

CTransactionSet::CTransactionSet(const TransactionValues &values, QWidget *parent)
    : QDialog(parent), m_values(values)
{
    setObjectName(QStringLiteral("CTransactionSet"));
    setWindowTitle(QStringLiteral("事务设置"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_name = lineEdit(this, 1010, values.TransactionName);
    m_tip = lineEdit(this, 1011, values.TransactionTip);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("1002"));
    // Only prompt transactions are loaded and run: background ones (type 1) are not offered, and
    // a stored one opens without a type until the designer chooses one that runs.
    m_type->addItems({QStringLiteral("执行提示")});
    // OnOK reads the combo index back as the type itself, so an item's position counts as its type
    // number. An index of -1 shows an empty box, which OnOK refuses.
    m_type->setCurrentIndex(values.TransactionType == AUTO_PROMPT ? 0 : -1);
    m_start = new QDateTimeEdit(this);
    m_start->setObjectName(QStringLiteral("1077"));
    m_start->setDisplayFormat(kStartFormat);
    // The text must match the format in full: "2024-05-01 08:00", without seconds, is invalid and
    // the field then shows the current time.
    const QDateTime start = QDateTime::fromString(values.StartTime.trimmed(), kStartFormat);
    m_start->setDateTime(start.isValid() ? start : QDateTime::currentDateTime());
    m_runCode = lineEdit(this, 1014, values.RunCode);
    m_period = lineEdit(this, 1013, values.RunCircle);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(m_period);
    periodRow->addWidget(new QLabel(QStringLiteral("分钟"), this));
    m_sql = textEdit(this, 1012, values.SQLText);
    m_sql->installEventFilter(this);
    m_parameters = CreateParameterList(this, false);
    if (!values.Parameter.isEmpty()) {
        const ParameterValues stored = ReadParameterDocument(values.Parameter);
        // Only names the query still uses are listed, so a stored value whose name has left the
        // query is dropped when OK writes the document anew. A stored empty value keeps its row; a
        // null one gets none.
        for (const QString &name : QueryParameterNames(values.SQLText)) {
            const QString value = StoredParameter(stored, name);
            if (!value.isNull())
                AddParameterRow(m_parameters, name, value, false);
        }
    }
    m_filter = textEdit(this, 1015, values.PostFilter);
    form->addRow(QStringLiteral("事务名称"), m_name);
    form->addRow(QStringLiteral("事务提示"), m_tip);
    form->addRow(QStringLiteral("事务类型"), m_type);
    form->addRow(QStringLiteral("时间起点"), m_start);
    form->addRow(QStringLiteral("打开节点ID"), m_runCode);
    form->addRow(QStringLiteral("循环周期"), periodRow);
    form->addRow(QStringLiteral("SQL语句"), m_sql);
    form->addRow(QStringLiteral("参数设置"), m_parameters);
    form->addRow(QStringLiteral("投递条件"), m_filter);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("投递条件中可含?函数()形式的调用,以部门的值为参数,每个调用被替换为语句Select 函数()的值;"), this));
    layout->addWidget(new QLabel(QStringLiteral("然后以该条件过滤事务查出的记录,过滤后无记录则不投递提醒。"), this));
    const OkCancelRow row = MakeOkCancelRow(this);
    layout->addLayout(row.layout);
    connect(row.ok, &QPushButton::clicked, this, &CTransactionSet::OnOK);
}

int CTransactionSet::DoModal()
{
    return platform::prompt().execDialog(this);
}

// Waits for the focus to leave the query field, so that half-typed names do not create rows at
// each keystroke. The event is passed on to the base class in either case.
bool CTransactionSet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sql && event->type() == QEvent::FocusOut && m_sql->document()->isModified()) {
        // The document's modified flag serves as the "edited since last time" mark. Clearing it
        // means that leaving the field again without typing does not rebuild the rows.
        m_sql->document()->setModified(false);
        OnSqlChanged();
    }
    return QDialog::eventFilter(watched, event);
}

// Adds the missing names first and removes the stale ones afterwards, so values already typed for
// surviving names stay. With rows a=1 and b=2 and a query now naming b and c, c is appended empty
// and a is removed, leaving b=2 and c without a value.
void CTransactionSet::OnSqlChanged()
{
    const QStringList names = QueryParameterNames(m_sql->toPlainText());
    if (names.isEmpty()) {
        m_parameters->setRowCount(0);
        return;
    }
    QStringList listed;
    for (const auto &[name, value] : ParameterRows(m_parameters))
        listed.append(name);
    for (const QString &name : names)
        if (!listed.contains(name))
            AddParameterRow(m_parameters, name, QString(), false);
    // Runs from the bottom up because removeRow shifts the rows below it; counting upwards would
    // skip the row after each removed one.
    for (int row = m_parameters->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem *name = m_parameters->item(row, 0);
        if (!name || !names.contains(name->text()))
            m_parameters->removeRow(row);
    }
}

// Returns false so that a caller can warn and leave in one statement; OnOK casts the result to
// void, and the dialog stays open.
bool CTransactionSet::warn(const QString &text)
{
    platform::prompt().messageBox(this, text, QStringLiteral("警告"), platform::MB_OK);
    return false;
}

void CTransactionSet::OnOK()
{
    TransactionValues values;
    values.TransactionName = m_name->text();
    values.TransactionTip = m_tip->text();
    values.SQLText = m_sql->toPlainText();
    values.RunCircle = m_period->text().trimmed();
    values.RunCode = m_runCode->text();
    values.TransactionType = m_type->currentIndex();
    values.PostFilter = m_filter->toPlainText();
    if (values.TransactionName.isEmpty())
        return void(warn(QStringLiteral("名称不能为空")));
    if (values.TransactionTip.isEmpty())
        return void(warn(QStringLiteral("提示不能为空")));
    if (values.SQLText.isEmpty())
        return void(warn(QStringLiteral("SQL语句不能为空")));
    if (values.RunCircle.isEmpty())
        return void(warn(QStringLiteral("循环周期不能为空")));
    if (values.RunCode.isEmpty())
        return void(warn(QStringLiteral("执行节点ID不能为空")));
    if (values.TransactionType < 0)
        return void(warn(QStringLiteral("类型没有选择")));
    // The period is stored in an integer column and armed in minutes: a whole number, 0 or more.
    bool whole = false;
    const int period = values.RunCircle.toInt(&whole);
    // The two tests cover different input: "+5" converts to 5 but fails the pattern, while
    // "3000000000" fits the pattern but overflows the int conversion.
    if (!whole || period < 0 || !QRegularExpression(QStringLiteral("^[0-9]+$")).match(values.RunCircle).hasMatch())
        return void(warn(QStringLiteral("循环周期必须是0或正整数(分钟),0表示不运行")));
    // Stores the number in its plain form, so "007" becomes "7".
    values.RunCircle = QString::number(period);
    // The fresh set starts with an empty Parameter, so taking the last "?" out of the query also
    // discards the values stored for it.
    if (values.SQLText.contains(QLatin1Char('?'))) {
        const ParameterValues rows = ParameterRows(m_parameters);
        for (const auto &[name, value] : rows) {
            // Each name becomes an element of the parameter document.
            if (!IsXmlElementName(name))
                return void(warn(QStringLiteral("参数名称\"%1\"不能用作参数名,请以字母或汉字开头,只用字母、数字、汉字和下划线").arg(name)));
        }
        // Every reference of the query needs a value; what a value holds is never a reference.
        values.Parameter = WriteParameterDocument(rows);
        // Checks against the document just written and not the table, so the test sees the values
        // as they will be stored.
        if (!UnfilledReferences(values.SQLText, StoredParameterSources(values.Parameter), ParamLiteral::Sql).isEmpty())
            return void(warn(QStringLiteral("请设置好参数")));
    }
    values.StartTime = m_start->dateTime().toString(kStartFormat);
    m_values = values;
    accept();
}
