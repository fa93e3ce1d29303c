/*
 * Collects a trigger's name, moment and statement and lets the dialog close with OK only when all
 * three are given. The moment is passed as a plain number that is also the index in the combo box.
 * OnInitDialog copies the public members into the widgets and OnOK copies them back.
 */
#include "designer/CTriggerDlg.h"

#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The position of a text is its code, so the order must not change: "更新前" is third and therefore
// code 2.
QStringList TriggerMomentTexts()
{
    return {QStringLiteral("保存前"), QStringLiteral("新增前"), QStringLiteral("更新前"),
            QStringLiteral("删除前"), QStringLiteral("保存后"), QStringLiteral("新增后"),
            QStringLiteral("更新后"), QStringLiteral("删除后")};
}

CTriggerDlg::CTriggerDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("241"));
    setWindowTitle(QStringLiteral("触发器设置"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("1010"));
    m_pMoment = new QComboBox(this);
    m_pMoment->setObjectName(QStringLiteral("1002"));
    m_pMoment->addItems(TriggerMomentTexts());
    m_pStatement = new QPlainTextEdit(this);
    m_pStatement->setObjectName(QStringLiteral("1011"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("触发器名称"), m_pName);
    form->addRow(QStringLiteral("触发时刻"), m_pMoment);
    form->addRow(QStringLiteral("执行语句"), m_pStatement);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CTriggerDlg::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
    resize(420, 320);
}

int CTriggerDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CTriggerDlg::OnInitDialog()
{
    // A code outside the list selects nothing: with eight texts, 7 is the last and 8 gives -1.
    // This also undoes the first item's selection made when the list was filled.
    m_pMoment->setCurrentIndex(Moment >= 0 && Moment < m_pMoment->count() ? Moment : -1);
    m_pName->setText(Name);
    m_pStatement->setPlainText(Statement);
    m_pName->setEnabled(!NameLocked);
}

void CTriggerDlg::OnOK()
{
    // The members are overwritten before the checks, so the caller may rely on them only when
    // DoModal returns 1.
    Name = m_pName->text();
    Statement = m_pStatement->toPlainText();
    Moment = m_pMoment->currentIndex();
    QString refusal;
    if (Name.isEmpty())
        refusal = QStringLiteral("触发器名称不能为空");
    else if (Statement.isEmpty())
        refusal = QStringLiteral("触发语句不能为空");
    else if (Moment < 0)
        refusal = QStringLiteral("触发时刻未选");
    // Only the first problem found is reported, the name before the statement and the moment, and
    // the dialog stays open for correction.
    if (!refusal.isEmpty()) {
        platform::prompt().messageBox(this, refusal, QString(), platform::MB_OK);
        return;
    }
    accept();
}
