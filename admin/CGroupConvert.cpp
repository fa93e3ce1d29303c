/*
 * Moves a user from one group to another. OnInitDialog loads the other groups and keeps the reply
 * in GroupList; OnOkButton finds the chosen name's code in that same reply and sends the move
 * request. The caller sets UserName, CurGroupName and CurGroupLevel before DoModal.
 */
#include "admin/CGroupConvert.h"

#include "admin/AdminRequests.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "foundation/SafeLiteral.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CGroupConvert::CGroupConvert(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("391"));
    setWindowTitle(QStringLiteral("变换用户分组"));
    m_pGroupName = new QLabel(this);
    m_pGroupName->setObjectName(QStringLiteral("1046"));
    m_pGroupName->setTextFormat(Qt::PlainText);
    m_pGroups = new QComboBox(this);
    m_pGroups->setObjectName(QStringLiteral("1002"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当前该用户所在分组:"), this), 0, 0);
    grid->addWidget(m_pGroupName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("将此用户转到的分组:"), this), 1, 0);
    grid->addWidget(m_pGroups, 1, 1);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CGroupConvert::OnOkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.layout);
    resize(DialogUnits(0, 0, 186, 121).size());
}

int CGroupConvert::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CGroupConvert::OnInitDialog()
{
    m_pGroupName->setText(CurGroupName);
    m_pGroups->clear();
    CSendData request;
    request.Command = REQ_QUERY;
    // The user's present group is left out by its code, not its name, so another group of the same
    // name is still listed.
    request.Sql = QStringLiteral("select GroupName,GroupLevel from UserOption where GroupLevel<>%1")
                      .arg(SqlStringLiteral(CurGroupLevel));
    CGetData reply;
    // A failed query leaves the list empty, and OK then keeps asking for a choice.
    if (!AdminRequest(request, &reply))
        return;
    GroupList = reply.DataXml;
    QStringList names;
    for (const auto &row : ReplyTextRows(GroupList))
        names << row.value(QStringLiteral("GROUPNAME"));
    // Sorting breaks any link between list position and reply row, which is why OnOkButton looks
    // the code up by name.
    names.sort(); // the list keeps its entries sorted
    m_pGroups->addItems(names);
    // Nothing is preselected, so OK cannot move the user to a group nobody chose.
    m_pGroups->setCurrentIndex(-1);
}

void CGroupConvert::OnOkButton()
{
    if (m_pGroups->currentIndex() < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择要转入的部门"), QStringLiteral("提示"),
                                      platform::MB_OK);
        return;
    }
    const QString chosen = m_pGroups->currentText();
    for (const auto &row : ReplyTextRows(GroupList))
        if (row.value(QStringLiteral("GROUPNAME")) == chosen) {
            NewGroupLevel = row.value(QStringLiteral("GROUPLEVEL"));
            break;
        }
    // Without a target code no request is sent and the dialog stays open.
    if (NewGroupLevel.isEmpty())
        return;
    CSendData move;
    move.Command = REQ_MOVE_USERS;
    // KeyValue carries the target group's code, KeyField the current one, and TableName the user
    // to move.
    move.KeyValue = NewGroupLevel;
    move.KeyField = CurGroupLevel;
    move.TableName = UserName;
    CGetData reply;
    // The dialog closes as accepted only after the request succeeds; otherwise it stays open.
    if (!AdminRequest(move, &reply))
        return;
    platform::prompt().messageBox(this, QStringLiteral("变换成功"), QStringLiteral("提示"), platform::MB_OK);
    accept();
}
