/*
 * Edits one check that runs before an operation, together with the prompt it shows. The public
 * members are the interface: DoModal has OnInitDialog copy them into the widgets, and OnOK copies
 * the widgets back before it checks them. The four choices are stored as combo indexes, with -1
 * for no selection, so the item order fixes the meaning of the codes.
 */
#include "designer/CSqlVerifyDlg.h"

#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a combo whose object name is the given id. The items must come in the order of their
// codes, because OnOK stores the index unchanged.
QComboBox *verifyCombo(QWidget *parent, const char *id, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(id));
    combo->addItems(items);
    return combo;
}

// Selects the item of a code; a code the list lacks (-1 among them) selects nothing.
void selectVerifyCode(QComboBox *combo, int code)
{
    combo->setCurrentIndex(code >= 0 && code < combo->count() ? code : -1);
}

} // namespace

CSqlVerifyDlg::CSqlVerifyDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("235"));
    setWindowTitle(QStringLiteral("操作前验证"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("1010"));
    // The codes run from 0 for 数据集打开前 to 5 for 按钮点击后, with no offset between index and Moment.
    m_pMoment = verifyCombo(this, "1002",
                            {QStringLiteral("数据集打开前"), QStringLiteral("保存前"),
                             QStringLiteral("新增前"), QStringLiteral("更新前"),
                             QStringLiteral("删除前"), QStringLiteral("按钮点击后")});
    m_pEngine = verifyCombo(this, "1003", {QStringLiteral("JavaScript"), QStringLiteral("SQL")});
    m_pStatement = new QPlainTextEdit(this);
    m_pStatement->setObjectName(QStringLiteral("1011"));
    m_pTipType = verifyCombo(this, "1004", {QStringLiteral("是否"), QStringLiteral("确定")});
    m_pTipCondition = verifyCombo(this, "1005",
                                  {QStringLiteral("结果为假提示"), QStringLiteral("结果为真提示"),
                                   QStringLiteral("有记录时提示"), QStringLiteral("无记录时提示")});
    m_pTipContents = new QPlainTextEdit(this);
    m_pTipContents->setObjectName(QStringLiteral("1013"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("验证名称"), m_pName);
    form->addRow(QStringLiteral("触发时刻"), m_pMoment);
    form->addRow(QStringLiteral("执行引擎"), m_pEngine);
    form->addRow(QStringLiteral("执行语句"), m_pStatement);
    form->addRow(QStringLiteral("提示类型"), m_pTipType);
    form->addRow(QStringLiteral("提示条件"), m_pTipCondition);
    form->addRow(QStringLiteral("提示语句"), m_pTipContents);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CSqlVerifyDlg::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
    resize(460, 440);
}

// The widgets are filled on each call, so values set by the caller after construction are still
// shown.
int CSqlVerifyDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CSqlVerifyDlg::OnInitDialog()
{
    // A code without an item shows an empty box: with six moments, 5 selects the last one and 6
    // selects none. The user must then choose before OnOK accepts.
    selectVerifyCode(m_pMoment, Moment);
    selectVerifyCode(m_pEngine, Engine);
    selectVerifyCode(m_pTipType, TipType);
    selectVerifyCode(m_pTipCondition, TipCondition);
    m_pName->setText(Name);
    m_pStatement->setPlainText(Statement);
    m_pTipContents->setPlainText(TipContents);
}

// The members are overwritten before the checks, so a refused attempt leaves them with the current
// input while the dialog stays open. They count as a result only once DoModal returns 1.
void CSqlVerifyDlg::OnOK()
{
    Name = m_pName->text();
    Statement = m_pStatement->toPlainText();
    TipContents = m_pTipContents->toPlainText();
    // An empty selection reads as -1, which the checks below rely on when they test for a value
    // under 0.
    Moment = m_pMoment->currentIndex();
    Engine = m_pEngine->currentIndex();
    TipType = m_pTipType->currentIndex();
    TipCondition = m_pTipCondition->currentIndex();
    // The prompt text is looked at first: a check without one is refused as such even when
    // nothing else is filled in.
    QString refusal;
    if (TipContents.isEmpty())
        refusal = QStringLiteral("提示内容不能为空");
    else if (Name.isEmpty())
        refusal = QStringLiteral("验证名称不能为空");
    else if (Statement.isEmpty())
        refusal = QStringLiteral("验证命令不能为空");
    else if (Moment < 0)
        refusal = QStringLiteral("触发时刻没有选择");
    else if (Engine < 0)
        refusal = QStringLiteral("执行引擎没有选择");
    else if (TipType < 0)
        refusal = QStringLiteral("提示类型没有选择");
    else if (TipCondition < 0)
        refusal = QStringLiteral("提示条件没有选择");
    // One message is shown per attempt, for the first failed check in the chain. Returning without
    // accept keeps the dialog and its input for another try.
    if (!refusal.isEmpty()) {
        platform::prompt().messageBox(this, refusal, QString(), platform::MB_OK);
        return;
    }
    accept();
}
