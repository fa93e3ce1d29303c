/*
 * Edits one icon rule through public members: the caller sets Sql and, for an existing rule,
 * Field, Logic, Value and Icon, then calls DoModal. Each opening refills the widgets from the
 * members, and OnOK writes them back only once its checks pass. After a cancel the members still
 * hold what the caller put in.
 */
#include "designer/CIconSitch.h"

#include "designer/PropertyHelpers.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CIconSitch::CIconSitch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("430"));
    setWindowTitle(QStringLiteral("IconView图标条件"));
    m_pField = new QComboBox(this);
    m_pField->setObjectName(QStringLiteral("field"));
    m_pLogic = new QComboBox(this);
    m_pLogic->setObjectName(QStringLiteral("logic"));
    m_pValue = new QLineEdit(this);
    m_pValue->setObjectName(QStringLiteral("value"));
    m_pIcon = new QLineEdit(this);
    m_pIcon->setObjectName(QStringLiteral("icon"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("字段"), m_pField);
    form->addRow(QStringLiteral("逻辑"), m_pLogic);
    form->addRow(QStringLiteral("值"), m_pValue);
    form->addRow(QStringLiteral("图标"), m_pIcon);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CIconSitch::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

int CIconSitch::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CIconSitch::OnInitDialog()
{
    // Clearing first keeps a second DoModal on the same object from listing the columns twice.
    m_pField->clear();
    QStringList columns;
    QueryStatementColumnNames(Sql, &columns);
    // A rule's field stays offered while the columns cannot be learned.
    if (columns.isEmpty() && !Field.isEmpty())
        columns << Field;
    m_pField->addItems(columns);
    SelectExactText(m_pField, Field);
    m_pLogic->clear();
    // Logic holds the chosen word itself, not its index, and is looked up by text on the next
    // edit, so changing a word here cuts off rules stored with the old one.
    m_pLogic->addItems({QStringLiteral("大于"), QStringLiteral("大于等于"), QStringLiteral("等于"),
                        QStringLiteral("小于"), QStringLiteral("小于等于"), QStringLiteral("不等于"),
                        QStringLiteral("默认")});
    SelectExactText(m_pLogic, Logic);
    m_pValue->setText(Value);
    m_pIcon->setText(Icon);
}

void CIconSitch::OnOK()
{
    auto refuse = [this](const char *text) {
        platform::prompt().messageBox(this, QString::fromUtf8(text), QString(), platform::MB_OK);
    };
    // Each refusal shows its message and leaves the dialog open with the members unchanged. Value
    // alone has no check and may be empty.
    if (m_pField->currentIndex() < 0)
        return refuse("字段不能为空");
    if (m_pLogic->currentIndex() < 0)
        return refuse("比较符不能为空");
    if (m_pIcon->text().isEmpty())
        return refuse("图标文件不能为空");
    Field = m_pField->currentText();
    Logic = m_pLogic->currentText();
    Value = m_pValue->text();
    Icon = m_pIcon->text();
    accept();
}
