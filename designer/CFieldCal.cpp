/*
 * Edits one calculation: a name, a result control, an engine and a formula. The caller fills the
 * public fields, DoModal copies them into the widgets, and OnOK copies them back and checks them
 * before it accepts. The engine decides which tokens are listed; a picked token shows its help and
 * can be inserted into the formula. Engine follows the combo at once and a refused OK has already
 * written the fields, so their values count only when DoModal returns 1.
 */
#include "designer/CFieldCal.h"

#include "designer/CDlgView.h"
#include "designer/CJSSQL.h"
#include "designer/PropertyHelpers.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both strings are UTF-8 and are converted with fromUtf8 wherever they are used. The token is
// inserted into the formula exactly as written here and is also the key for its help text.
struct CalcToken {
    const char *token;
    const char *help;
};

constexpr CalcToken kBuiltInTokens[] = {
    {"UserName()", "获取当前用户名称"},
    {"GroupName()", "获取用户组名称"},
};

constexpr CalcToken kCustomTokens[] = {
    {"$^", "字段货币小写转大写"},
    {"$0^", "数字字段转货币大写(不包括'元整'后缀)"},
    {"%^", "字段数值小写转大写"},
    {"#^date()", "字段强制赋值当前日期"},
    {"#^nulldate()", "字段为空时，强制赋值当前日期"},
    {"#^datetime()", "字段强制赋值当前日期时间"},
    {"#^nulldatetime()", "字段为空时，强制赋值当前日期时间"},
    {"@^pym()", "根据指定文本字段，将当前字段赋值拼音码"},
    {"@^curuser()", "字段赋值当前用户名"},
    {"@^nullcuruser()", "如果字段为空，赋值当前用户名"},
    {"@^nulltrue", "如果字段为空，强制赋值TRUE"},
    {"@^nullfalse", "如果字段为空，强制赋值FALSE"},
};

} // namespace

// Engines 0 and 1 share one table, 2 has its own, and another number, such as -1 for no selection,
// gives an empty list.
QStringList CalcEngineTokens(int engine)
{
    QStringList tokens;
    if (engine == 0 || engine == 1) {
        for (const CalcToken &t : kBuiltInTokens)
            tokens << QString::fromUtf8(t.token);
    } else if (engine == 2) {
        for (const CalcToken &t : kCustomTokens)
            tokens << QString::fromUtf8(t.token);
    }
    return tokens;
}

// Searches both tables whatever the engine, so the token text alone has to identify its entry. The
// comparison is exact and case-sensitive.
QString CalcTokenHelp(const QString &token)
{
    for (const CalcToken &t : kBuiltInTokens)
        if (token == QString::fromUtf8(t.token))
            return QString::fromUtf8(t.help);
    for (const CalcToken &t : kCustomTokens)
        if (token == QString::fromUtf8(t.token))
            return QString::fromUtf8(t.help);
    return {};
}

CFieldCal::CFieldCal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("239"));
    setWindowTitle(QStringLiteral("字段计算设置"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("1010"));
    m_pResult = new QComboBox(this);
    m_pResult->setObjectName(QStringLiteral("1002"));
    m_pResult->setEditable(true);
    // Typed text never becomes an item: only a chosen control counts.
    m_pResult->setInsertPolicy(QComboBox::NoInsert);
    m_pEngine = new QComboBox(this);
    m_pEngine->setObjectName(QStringLiteral("1003"));
    // The position is the engine number that CalcEngineTokens tests, so the order has to stay
    // JavaScript 0, SQL 1, 自定义 2.
    m_pEngine->addItems({QStringLiteral("JavaScript"), QStringLiteral("SQL"), QStringLiteral("自定义")});
    m_pFormula = new QPlainTextEdit(this);
    m_pFormula->setObjectName(QStringLiteral("1011"));
    m_pTokens = new QListWidget(this);
    m_pTokens->setObjectName(QStringLiteral("1000"));
    auto *insert = new QPushButton(QStringLiteral("<<"), this);
    insert->setObjectName(QStringLiteral("1001"));
    insert->setAutoDefault(false);
    m_pHelp = new QLabel(this);
    m_pHelp->setObjectName(QStringLiteral("1073"));
    m_pHelp->setWordWrap(true);
    auto *test = new QPushButton(QStringLiteral("测试"), this);
    test->setObjectName(QStringLiteral("1004"));
    test->setAutoDefault(false);

    connect(m_pEngine, &QComboBox::currentIndexChanged, this, &CFieldCal::OnEngineChanged);
    connect(m_pTokens, &QListWidget::itemSelectionChanged, this, &CFieldCal::OnTokenSelected);
    connect(insert, &QPushButton::clicked, this, &CFieldCal::OnInsertToken);
    connect(test, &QPushButton::clicked, this, &CFieldCal::OnTest);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("名称"), m_pName);
    form->addRow(QStringLiteral("结果控件"), m_pResult);
    form->addRow(QStringLiteral("执行引擎"), m_pEngine);
    auto *tokenColumn = new QVBoxLayout;
    tokenColumn->addWidget(new QLabel(QStringLiteral("自定义公式"), this));
    tokenColumn->addWidget(m_pTokens);
    tokenColumn->addWidget(m_pHelp);
    auto *formulaColumn = new QVBoxLayout;
    formulaColumn->addWidget(new QLabel(QStringLiteral("计算公式"), this));
    formulaColumn->addWidget(m_pFormula);
    auto *formulaRow = new QHBoxLayout;
    formulaRow->addLayout(formulaColumn, 3);
    formulaRow->addWidget(insert);
    formulaRow->addLayout(tokenColumn, 2);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.layout->insertWidget(0, test);
    connect(buttons.ok, &QPushButton::clicked, this, &CFieldCal::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(formulaRow);
    layout->addLayout(buttons.layout);
    resize(560, 400);
}

// Returns 1 for OK and 0 for any other way of closing. The widgets are refilled from the public
// fields on each call.
int CFieldCal::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CFieldCal::OnInitDialog()
{
    // Emptied first so that a second run does not list the controls twice.
    m_pResult->clear();
    if (Window && View)
        for (const CtrlEntry &entry : std::as_const(View->ControlList))
            m_pResult->addItem(entry.name);
    // Only the control of exactly this name; one that no longer exists opens unselected.
    SelectExactText(m_pResult, ResultControl);
    // The engine field follows the selection (OnEngineChanged).
    m_pEngine->setCurrentIndex(Engine >= 0 && Engine < m_pEngine->count() ? Engine : -1);
    m_pName->setText(Name);
    m_pFormula->setPlainText(Formula);
    // Called directly because an unchanged index sends no signal. A new dialog's engine combo
    // already stands at 0 after its items were added, so opening with Engine 0 would otherwise
    // leave the token list empty.
    fillTokens();
}

void CFieldCal::fillTokens()
{
    m_pTokens->clear();
    m_pTokens->addItems(CalcEngineTokens(Engine));
}

// Writes the public field as soon as the selection moves, because fillTokens reads Engine and not
// the combo. Cancel does not put the old value back.
void CFieldCal::OnEngineChanged(int index)
{
    Engine = index;
    fillTokens();
}

void CFieldCal::OnTokenSelected()
{
    // Refilling the list can leave nothing selected; the help label then keeps its last text.
    const QList<QListWidgetItem *> selected = m_pTokens->selectedItems();
    if (selected.isEmpty())
        return;
    const QString help = CalcTokenHelp(selected.first()->text());
    if (!help.isEmpty())
        m_pHelp->setText(help);
}

void CFieldCal::OnInsertToken()
{
    const QList<QListWidgetItem *> selected = m_pTokens->selectedItems();
    if (selected.isEmpty())
        return;
    // Replaces the formula's selection, or goes in at the caret.
    m_pFormula->insertPlainText(selected.first()->text());
    // Gives the focus back to the formula so that typing goes on right after the inserted token.
    m_pFormula->setFocus();
}

void CFieldCal::OnTest()
{
    // The test window is given the engine by its displayed name, so one has to be selected first.
    if (m_pEngine->currentIndex() < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择执行引擎"), QStringLiteral("提示"),
                                      platform::MB_OK);
        return;
    }
    // The text as it stands, confirmed or not.
    CJSSQL test(this);
    test.Statement = m_pFormula->toPlainText();
    test.Engine = m_pEngine->currentText();
    test.DoModal();
}

void CFieldCal::OnOK()
{
    Name = m_pName->text();
    Formula = m_pFormula->toPlainText();
    // Typed text that selects no item does not count.
    const int chosen = m_pResult->currentIndex();
    // Typing into an editable combo can leave the current index on the item chosen earlier. With
    // "Total" chosen and the text changed to "Total2", the index still points to "Total", the
    // texts differ, and the result is empty and refused below.
    ResultControl = chosen >= 0 && m_pResult->itemText(chosen) == m_pResult->currentText()
        ? m_pResult->itemText(chosen)
        : QString();
    Engine = m_pEngine->currentIndex();
    QString refusal;
    // The first missing value is the one reported, so an entry lacking both name and engine is
    // told about the name. Text is not trimmed, so a name of blanks passes.
    if (Name.isEmpty())
        refusal = QStringLiteral("名称不能为空");
    else if (Formula.isEmpty())
        refusal = QStringLiteral("计算公式不能为空");
    else if (ResultControl.isEmpty())
        refusal = QStringLiteral("结果控件不能为空");
    else if (Engine < 0)
        refusal = QStringLiteral("执行引擎未选");
    if (!refusal.isEmpty()) {
        platform::prompt().messageBox(this, refusal, QString(), platform::MB_OK);
        return;
    }
    accept();
}
