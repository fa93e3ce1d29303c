#include "designer/CSqlCalDlg.h"

#include "controls/CEditListCtrl.h"
#include "platform/Prompt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

CSqlCalDlg::CSqlCalDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("237"));
    setWindowTitle(QStringLiteral("SQL计算"));
    m_pName = new QLineEdit(this);
    m_pNumber = new QLineEdit(this);
    m_pStatement = new QPlainTextEdit(this);
    m_pMoment = new QComboBox(this);
    m_pResult = new QComboBox(this);
    m_pShift = new CEditListCtrl(this);
}

int CSqlCalDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CSqlCalDlg::OnInitDialog() {}
void CSqlCalDlg::OnOK() {}
void CSqlCalDlg::FillReplacedFields(const QString &) {}
void CSqlCalDlg::FillReplacementChoices() {}
