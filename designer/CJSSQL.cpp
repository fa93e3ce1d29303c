/*
 * Tries out a formula in the engine named by Engine, JavaScript or SQL, with test values typed for
 * its parameters. OnInitDialog makes a table row for each parameter name found in Statement; the
 * value box edits the current row, and ValueChanged with CurrentRow records typing that has not
 * reached the table yet. commitValue settles that on a focus loss, a row change and a run. OnRun
 * then reads the statement box and the table, fills the references and passes the text to
 * evaluate, whose result goes into the result field.
 */
#include "designer/CJSSQL.h"

#include "controls/DataReplyDocument.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "designer/PropertyHelpers.h"
#include "foundation/BuiltIns.h"
#include "foundation/SafeLiteral.h"
#include "foundation/ScriptEval.h"
#include "foundation/WholeWords.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kJavaScriptEngine = QStringLiteral("JavaScript");
const QString kSqlEngine = QStringLiteral("SQL");

void showTestNotice(QWidget *owner, const QString &text)
{
    platform::prompt().messageBox(owner, text, QStringLiteral("提示"), platform::MB_OK);
}

} // namespace

CJSSQL::CJSSQL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("409"));
    setWindowTitle(QStringLiteral("Js与SQL测试"));
    m_pEngine = new QLineEdit(this);
    m_pEngine->setObjectName(QStringLiteral("1003"));
    m_pEngine->setReadOnly(true);
    auto *run = new QPushButton(QStringLiteral("Run"), this);
    run->setObjectName(QStringLiteral("1001"));
    // Without this, Enter in a line edit could press Run, since push buttons in a dialog are
    // auto-default.
    run->setAutoDefault(false);
    connect(run, &QPushButton::clicked, this, &CJSSQL::OnRun);
    m_pStatement = new QPlainTextEdit(this);
    m_pStatement->setObjectName(QStringLiteral("1019"));

    m_pParams = new QTableWidget(0, 2, this);
    m_pParams->setObjectName(QStringLiteral("1000"));
    StyleReportList(m_pParams);
    m_pParams->setHorizontalHeaderLabels({QStringLiteral("参数"), QStringLiteral("取值")});
    m_pParams->setColumnWidth(0, 130);
    m_pParams->setColumnWidth(1, 130);
    connect(m_pParams, &QTableWidget::currentCellChanged, this,
            [this](int row) { onRowChanged(row); });

    m_pParamName = new QLineEdit(this);
    m_pParamName->setObjectName(QStringLiteral("1010"));
    m_pParamName->setReadOnly(true);
    m_pParamValue = new QLineEdit(this);
    m_pParamValue->setObjectName(QStringLiteral("1011"));
    // textEdited fires for typing only, not for setText, so loading a row's value in onRowChanged
    // does not count as a change.
    connect(m_pParamValue, &QLineEdit::textEdited, this, [this] { ValueChanged = true; });
    m_pParamValue->installEventFilter(this);
    m_pResult = new QLineEdit(this);
    m_pResult->setObjectName(QStringLiteral("1020"));
    m_pResult->setReadOnly(true);

    auto *engineRow = new QHBoxLayout;
    engineRow->addWidget(new QLabel(QStringLiteral("计算引擎:"), this));
    engineRow->addWidget(m_pEngine);
    engineRow->addWidget(run);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_pParamName);
    valueRow->addWidget(m_pParamValue);
    auto *resultRow = new QHBoxLayout;
    resultRow->addWidget(new QLabel(QStringLiteral("计算结果:"), this));
    resultRow->addWidget(m_pResult);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(engineRow);
    layout->addWidget(m_pStatement);
    layout->addWidget(m_pParams);
    layout->addLayout(valueRow);
    layout->addLayout(resultRow);
    layout->addLayout(buttons.layout);
    resize(420, 480);
}

int CJSSQL::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CJSSQL::OnInitDialog()
{
    // Both are reset before the rows go, since emptying the table can change the current cell and
    // so run commitValue, which must not write text left from an earlier opening.
    CurrentRow = -1;
    ValueChanged = false;
    m_pParams->setRowCount(0);
    QString names = ExtractParamNames(Statement);
    while (!names.isEmpty()) {
        const QString name = PopToken(names, QStringLiteral(";"));
        if (name.isEmpty())
            continue;
        const int row = m_pParams->rowCount();
        m_pParams->insertRow(row);
        // Each row gets both items, the value one empty, because commitValue, onRowChanged and
        // OnRun use what item() returns directly.
        m_pParams->setItem(row, 0, new QTableWidgetItem(name));
        m_pParams->setItem(row, 1, new QTableWidgetItem(QString()));
    }
    m_pParams->setCurrentCell(-1, -1);
    m_pParamName->clear();
    m_pParamValue->clear();
    m_pStatement->setPlainText(Statement);
    m_pEngine->setText(Engine);
    m_pResult->clear();
}

bool CJSSQL::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pParamValue && event->type() == QEvent::FocusOut)
        commitValue();
    return QDialog::eventFilter(watched, event);
}

void CJSSQL::commitValue()
{
    if (ValueChanged && CurrentRow >= 0 && CurrentRow < m_pParams->rowCount())
        m_pParams->item(CurrentRow, 1)->setText(m_pParamValue->text());
    // The flag drops even when nothing was stored: text typed with no row chosen is discarded and
    // cannot land in a row picked later.
    ValueChanged = false;
}

void CJSSQL::onRowChanged(int row)
{
    // A value typed for the row that loses the selection stays with that row.
    commitValue();
    // CurrentRow moves on only after the commit, which writes to the old row. With 5 typed for row
    // 0, a click on row 1 puts 5 into row 0 and then shows row 1's value.
    CurrentRow = row;
    if (row < 0)
        return;
    m_pParamName->setText(m_pParams->item(row, 0)->text());
    m_pParamValue->setText(m_pParams->item(row, 1)->text());
}

void CJSSQL::OnRun()
{
    // Run can be triggered while the value box still has the focus, so typed text may not be in
    // the table yet.
    commitValue();
    const QString statement = m_pStatement->toPlainText();
    if (statement.isEmpty()) {
        showTestNotice(this, QStringLiteral("计算语句不能为空"));
        return;
    }
    // The test values go in as the run-time puts control values in: whole words (?a leaves ?ab
    // alone), as literals of the formula's language; a value never typed is the empty text.
    NamedValues named;
    for (int row = 0; row < m_pParams->rowCount(); ++row)
        named.insert(m_pParams->item(row, 0)->text(), m_pParams->item(row, 1)->text());
    const ParamLiteral literal = Engine == kJavaScriptEngine ? ParamLiteral::Script
        : Engine == kSqlEngine                               ? ParamLiteral::Sql
                                                             : ParamLiteral::AsWritten;
    // A reference that is not in the list cannot be filled: no run. The designer's text is
    // looked at, so a test value that holds a "?" still runs.
    const ReferenceSources sources{named.lookup(), {}, {}};
    if (!UnfilledReferences(statement, sources).isEmpty())
        return;
    // A script takes the values and the built-ins bound in its scope.
    ReferenceSources filling = sources;
    // The built-ins join a copy, after the check, and for JavaScript only; an SQL statement is
    // filled from the table values alone.
    if (Engine == kJavaScriptEngine)
        filling.builtIns = UserBuiltIns();
    ScriptBindings bindings;
    const QString filled = FillReferences(statement, filling, literal, nullptr, nullptr, &bindings);
    QString result;
    // A failed evaluation empties the field, so the result of an earlier run does not stay beside
    // the new statement.
    if (!evaluate(filled, bindings, &result))
        result.clear();
    m_pResult->setText(result);
}

bool CJSSQL::evaluate(const QString &statement, const ScriptBindings &bindings, QString *result)
{
    if (Engine == kJavaScriptEngine) {
        // Success comes from the flag, not from the text: a script that yields the empty text
        // still counts as evaluated.
        bool evaluated = false;
        *result = EvalFilledJavaScript(statement, bindings, &evaluated);
        if (!evaluated)
            showTestNotice(this, QStringLiteral("计算失败"));
        return evaluated;
    }
    if (Engine != kSqlEngine) {
        showTestNotice(this, QStringLiteral("指定的引擎不支持此计算"));
        return false;
    }
    // One row is all the result needs.
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = statement;
    request.PageSize = 1;
    request.PageIndex = 1;
    CGetData reply;
    if (!SendRequest(reply, request)) {
        showTestNotice(this, QStringLiteral("请求服务器失败"));
        return false;
    }
    if (reply.Status != 1) {
        showTestNotice(this, QStringLiteral("计算失败"));
        return false;
    }
    DataReplyDocument document;
    // An unreadable reply, one without columns or one without a row ends with no notice; OnRun
    // then shows an empty field.
    if (!ReadDataReply(reply.DataXml, &document) || document.columns.isEmpty()
        || !document.hasRow)
        return false;
    *result = document.cell(document.columns.first().name);
    // Only the first column is shown: a row with 3 and 7 gives 3. An empty cell gets a text of its
    // own, which sets it apart from the empty field of a failed run.
    if (result->isEmpty())
        *result = QStringLiteral("没有任何计算结果可供返回!");
    return true;
}
