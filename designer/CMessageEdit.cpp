/*
 * Extends the shared message entry dialog with a JavaScript condition. The text travels from
 * Condition into the edit box in OnInitDialog and back in ReadFields, each running the base class
 * step first; ExtraRefusal then judges the stored value.
 */
#include "designer/CMessageEdit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The order of the three send modes matters: unconditional comes first, and ExtraRefusal treats a
// SendCondition above 0 as conditional.
CMessageEdit::CMessageEdit(QWidget *parent)
    : MessageEntryDialog(MessageEditor::General,
                         {QStringLiteral("无条件发送"), QStringLiteral("结果为真发送"),
                          QStringLiteral("结果为假发送")},
                         parent)
{
    setObjectName(QStringLiteral("233"));
    setWindowTitle(QStringLiteral("消息编辑"));
    m_pExpression = new QPlainTextEdit(this);
    m_pExpression->setObjectName(QStringLiteral("1011"));
    m_pBody->addWidget(new QLabel(QStringLiteral("条件计算表达式(JavaScript)"), this));
    m_pBody->addWidget(m_pExpression);
    AddNotes({QStringLiteral("说明:"), QStringLiteral("1.表达式参数(均以控件名前面加?作为参数)"),
              MessageParameterNote(2)});
}

void CMessageEdit::OnInitDialog()
{
    MessageEntryDialog::OnInitDialog();
    m_pExpression->setPlainText(Condition);
}

void CMessageEdit::ReadFields()
{
    MessageEntryDialog::ReadFields();
    Condition = m_pExpression->toPlainText();
}

// Tests the members, not the edit box, so ReadFields must have run before. An empty string means
// no objection.
QString CMessageEdit::ExtraRefusal() const
{
    // A conditional message needs the condition it is sent on.
    if (SendCondition > 0 && Condition.isEmpty())
        return QStringLiteral("请输入JavaScript命令");
    return {};
}
