/*
 * Asks for a new paper height in millimetres and sends it to the server for one report node. The
 * caller fills ReportNodeId, CurrentHeight and NewHeight before DoModal, which copies the heights
 * into the boxes and returns 1 only after the server has accepted the change. OnOK does the
 * checking and sending, and keeps the dialog open whenever the height was not stored.
 */
#include "report/CPageHeightDlg.h"

#include "controls/COwnerButton.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPageHeightDlg::CPageHeightDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("429"));
    setWindowTitle(QStringLiteral("设置报表高度"));
    m_pCurrent = new QLineEdit(this);
    m_pCurrent->setObjectName(QStringLiteral("1010"));
    m_pCurrent->setReadOnly(true);
    m_pNew = new QLineEdit(this);
    m_pNew->setObjectName(QStringLiteral("1011"));
    auto *form = new QFormLayout;
    const auto withUnit = [this](QLineEdit *edit) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(new QLabel(QStringLiteral("毫米"), this));
        return row;
    };
    form->addRow(QStringLiteral("当前打印纸高度"), withUnit(m_pCurrent));
    form->addRow(QStringLiteral("设定打印纸高度"), withUnit(m_pNew));
    m_pOk = new COwnerButton(this);
    m_pOk->setObjectName(QStringLiteral("1"));
    m_pOk->setText(QStringLiteral("确定"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(m_pOk, &QPushButton::clicked, this, &CPageHeightDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

int CPageHeightDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// Runs at each DoModal, so the boxes show the heights set since construction.
void CPageHeightDlg::OnInitDialog()
{
    m_pCurrent->setText(QString::number(CurrentHeight));
    m_pNew->setText(QString::number(NewHeight));
    m_pOk->SetTooltipText(QStringLiteral(
        "报表高度是系统计算换页打印的依据,请将报表高度设置成最接近您使用的打印纸的实际高度"));
}

// Closes the dialog only on a reply with Status 1. With CurrentHeight 297, " 280 " is trimmed and
// sent as 280, while 297 is turned down as unchanged.
void CPageHeightDlg::OnOK()
{
    bool ok = false;
    // toInt also fails on empty text, decimals such as 280.5 and numbers too large for an int.
    const int entered = m_pNew->text().trimmed().toInt(&ok);
    if (!ok) {
        platform::prompt().messageBox(this, QStringLiteral("请输入一个整数。"), QString(),
                                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    // Stored before the remaining checks, so NewHeight may hold a refused entry; go by DoModal's
    // result.
    NewHeight = entered;
    if (NewHeight == CurrentHeight) {
        platform::prompt().messageBox(this, QStringLiteral("请输入新的报表高度"), QString(),
                                      platform::MB_OK);
        return;
    }
    // Zero and negative heights are not sent; they fall through to the same failure message as a
    // refused request.
    if (NewHeight > 0) {
        CSendData request;
        request.Command = REQ_SET_REPORT_HEIGHT;
        request.Param = ReportNodeId;
        request.CountSql = QString::number(NewHeight);
        CGetData reply;
        if (SendRequest(reply, request) && reply.Status == 1) {
            platform::prompt().messageBox(
                this, QStringLiteral("报表高度设置成功,请重新打开报表进行打印"), QString(),
                platform::MB_OK);
            accept();
            return;
        }
    }
    platform::prompt().messageBox(this, QStringLiteral("报表高度设置失败"), QString(),
                                  platform::MB_OK);
}
