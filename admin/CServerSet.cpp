/*
 * Lets the user choose between working on a database directly and working through a server, and
 * stores that choice. The caller sets the optional title, probe and flag, then calls DoModal,
 * which prepares the controls through OnInitDialog and runs the dialog. ShowStandAlone and
 * ShowNetwork switch which controls can be used, while OnDatabaseLink only remembers a connection
 * string. No setting is written before OnOK, which copies the boxes into the members, checks the
 * chosen branch and writes it.
 */
#include "admin/CServerSet.h"

#include "admin/CDataLink.h"
#include "data/ConnectUdl.h"
#include "platform/Prompt.h"
#include "platform/db/ConnectionString.h"
#include "res/Strings.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CServerSet::CServerSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("286"));
    setWindowTitle(QStringLiteral("设置服务器连接"));
    // Both radio buttons get the group box as their parent, which is what makes Qt treat them as
    // mutually exclusive.
    auto *group = new QGroupBox(QStringLiteral("本客户端作为"), this);
    m_pStandAlone = new QRadioButton(QStringLiteral("单机版客户端"), group);
    m_pStandAlone->setObjectName(QStringLiteral("1013"));
    m_pNetwork = new QRadioButton(QStringLiteral("网络版客户端"), group);
    m_pNetwork->setObjectName(QStringLiteral("1014"));
    auto *radios = new QHBoxLayout(group);
    radios->addWidget(m_pStandAlone);
    radios->addWidget(m_pNetwork);

    auto edit = [this](const char *id) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(id));
        return box;
    };
    m_pServer = edit("1010");
    m_pSecondServer = edit("1011");
    m_pPort = edit("1012");
    auto *boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("主要服务器IP或域名:"), this), 0, 0);
    boxes->addWidget(m_pServer, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("备用服务器IP或域名:"), this), 1, 0);
    boxes->addWidget(m_pSecondServer, 1, 1);
    boxes->addWidget(new QLabel(QStringLiteral("服务端口:"), this), 2, 0);
    boxes->addWidget(m_pPort, 2, 1);

    auto button = [this](const char *id, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(id));
        return b;
    };
    m_pLink = button("1001", QStringLiteral("连接数据库"));
    m_pOk = button("1", QStringLiteral("确定"));
    QPushButton *cancel = button("2", QStringLiteral("取消"));
    m_pOk->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pLink);
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    // Qt emits clicked for a user's click but not for setChecked, so ShowStandAlone and
    // ShowNetwork can check their own button without being called again.
    connect(m_pStandAlone, &QRadioButton::clicked, this, &CServerSet::ShowStandAlone);
    connect(m_pNetwork, &QRadioButton::clicked, this, &CServerSet::ShowNetwork);
    connect(m_pLink, &QPushButton::clicked, this, &CServerSet::OnDatabaseLink);
    connect(m_pOk, &QPushButton::clicked, this, &CServerSet::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the member and the box in step, so Server() returns the new text even before takeTexts has
// run.
void CServerSet::SetServer(const QString &text)
{
    m_strServer = text;
    m_pServer->setText(text);
}

void CServerSet::SetSecondServer(const QString &text)
{
    m_strSecondServer = text;
    m_pSecondServer->setText(text);
}

void CServerSet::SetPort(const QString &text)
{
    m_strPort = text;
    m_pPort->setText(text);
}

int CServerSet::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CServerSet::OnInitDialog()
{
    if (!m_strTitle.isEmpty())
        setWindowTitle(m_strTitle);
    // The tooltip names the stored string with its password masked.
    m_pLink->setToolTip(
        QStringLiteral("1.点此按钮可设置当前客户端连接到指定的数据库，单机版下必须设置此连接,网络版不用设置此连接")
        + QStringLiteral("\r\n2.当前连接字符串为:") + adodb::MaskConnectionString(ReadConnectUdl()));
    m_pOk->setToolTip(QStringLiteral(
        "当前程序作为单机版客户端时，需要设置数据库连接。当前程序作为网络版客户端时，需要指定服务器的IP或网址，及服务端口"));
    // The Show method is called directly because checking a radio button from code emits no
    // clicked signal, and the enabled states would not follow. Any g_nNetSign other than 1 opens
    // as stand-alone.
    if (g_nNetSign == 1)
        ShowNetwork();
    else
        ShowStandAlone();
}

void CServerSet::ShowStandAlone()
{
    m_pStandAlone->setChecked(true);
    m_pServer->setEnabled(false);
    m_pSecondServer->setEnabled(false);
    m_pPort->setEnabled(false);
    m_pLink->setEnabled(true);
}

// Rereads the three texts from the settings on each call, so a click on the network button
// replaces what was typed before. ShowStandAlone leaves the texts standing and only disables their
// boxes.
void CServerSet::ShowNetwork()
{
    m_pNetwork->setChecked(true);
    m_pServer->setEnabled(true);
    m_pSecondServer->setEnabled(true);
    m_pPort->setEnabled(true);
    m_pLink->setEnabled(false);
    SetServer(ReadSetting(kBaseSet, QStringLiteral("Server")));
    SetSecondServer(ReadSetting(kBaseSet, QStringLiteral("SecondServer")));
    SetPort(ReadSetting(kBaseSet, QStringLiteral("Port")));
}

void CServerSet::OnDatabaseLink()
{
    CDataLink link(this);
    link.SetEngineFromConnection(ReadConnectUdl());
    // Cancelling the link dialog also drops a string chosen earlier; OnOK then finds no new
    // connection and asks before it goes on.
    m_strNewConnection = link.DoModal() == 1 ? link.StoredConnectionString() : QString();
}

void CServerSet::takeTexts()
{
    m_strServer = m_pServer->text();
    m_strSecondServer = m_pSecondServer->text();
    m_strPort = m_pPort->text();
}

void CServerSet::showBox(const QString &text)
{
    platform::prompt().messageBox(this, text, res::AFX_IDS_APP_TITLE, platform::MB_OK);
}

// The port is compared as a number after trimming: with g_nPort at 8080, " 8080 " counts as
// unchanged, while a text that is no number becomes 0. A program now running stand-alone differs
// whatever the texts are.
bool CServerSet::networkChanged() const
{
    return g_nNetSign != 1 || m_strServer != g_strServer || m_strSecondServer != g_strSecondServer
        || m_strPort.trimmed().toInt() != g_nPort;
}

void CServerSet::writeNetwork()
{
    WriteSetting(kBaseSet, QStringLiteral("NetSign"), QStringLiteral("1"));
    WriteSetting(kBaseSet, QStringLiteral("Server"), m_strServer);
    WriteSetting(kBaseSet, QStringLiteral("SecondServer"), m_strSecondServer);
    WriteSetting(kBaseSet, QStringLiteral("Port"), m_strPort);
}

// The message is left out when the caller applies the settings itself, but the dialog is accepted
// either way.
void CServerSet::finish(bool restart)
{
    if (!m_appliedByCaller)
        showBox(restart ? QStringLiteral("设置连接成功,请重新启动程序!") : QStringLiteral("设置连接成功"));
    accept();
}

void CServerSet::OnOK()
{
    // Has to come first: the checks, the comparison and the writes below all use the members, not
    // the boxes.
    takeTexts();
    if (m_pStandAlone->isChecked()) {
        // Worked out before the writes, because WriteConnectUdl stores the new string and the
        // comparison would then find no difference. With g_nNetSign at 0, linking to the string
        // already stored gives false; with g_nNetSign at 1 the result is true even without a new
        // string.
        const bool restart = g_nNetSign != 0 || (!m_strNewConnection.isEmpty() && m_strNewConnection != ReadConnectUdl());
        if (!m_strNewConnection.isEmpty()) {
            WriteSetting(kBaseSet, QStringLiteral("NetSign"), QStringLiteral("0"));
            WriteConnectUdl(m_strNewConnection);
        } else {
            // Without a new string the stored connection stays as it is and only NetSign changes.
            // Any answer but yes returns to the open dialog with nothing written.
            const int answer = platform::prompt().messageBox(
                this, QStringLiteral("你还没有设置数据库链接,确定不进行链接设置吗"),
                QStringLiteral("提示"), platform::MB_YESNO);
            if (answer != platform::IDYES)
                return;
            WriteSetting(kBaseSet, QStringLiteral("NetSign"), QStringLiteral("0"));
        }
        finish(restart);
        return;
    }
    if (m_strServer.isEmpty()) {
        showBox(QStringLiteral("你还没有设置服务器IP或网址"));
        return;
    }
    if (m_strPort.isEmpty()) {
        showBox(QStringLiteral("你还没有设置服务器的服务端口"));
        return;
    }
    const bool restart = networkChanged();
    // The probe gets both hosts, even when the second one is empty, and the port in the same
    // trimmed form that networkChanged compares.
    if (m_probe && !m_appliedByCaller) {
        const int port = m_strPort.trimmed().toInt();
        const ServerProbe tried = m_probe({m_strServer, m_strSecondServer}, port);
        // The user ended the wait: the dialog stays as it was, the status bar says so.
        if (tried.end == ServerProbe::Cancelled)
            return;
        if (tried.end == ServerProbe::NoAnswer) {
            // Kept only when the user says so (a server not started yet); nothing else is said.
            const QString question =
                QStringLiteral("连接不上服务器%1(端口%2)。请确认服务器正在运行、网络畅通,地址和端口正确。\r\n仍然保存这个设置吗?")
                    .arg(tried.host, m_strPort.trimmed())
                + (restart ? QStringLiteral("保存后请重新启动程序。") : QString());
            if (platform::prompt().messageBox(this, question, QStringLiteral("提示"), platform::MB_YESNO) != platform::IDYES)
                return;
            writeNetwork();
            // Closes without finish, since the question just answered already mentioned the
            // restart and finish would report a successful connection.
            accept();
            return;
        }
    }
    writeNetwork();
    finish(restart);
}
