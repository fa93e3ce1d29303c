#include "admin/CLogin.h"

#include "admin/CServerSet.h"
#include "admin/ClientCacheUpdate.h"
#include "admin/LoginLayout.h"
#include "admin/LoginReply.h"
#include "admin/core/CMd5Digest.h"
#include "data/CDataGateway.h"
#include "data/ConnectUdl.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/InterfaceThread.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "shell/CMainFrame.h"
#include "shell/StartupConnection.h"
#include "foundation/NumberText.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/StartupText.h"
#include "foundation/WindowMessages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

// What the worker works with: the windows, which are read on the interface thread only (every
// widget action of the worker runs there), the frame and the gateway.
struct LoginWorkerContext {
    QPointer<CLogin> dialog;
    CMainFrame *frame = nullptr;
    CDataGateway *gateway = nullptr;
    // Ends the worker's exchange with the server when the window goes.
    RequestAbort abort;
};

namespace {

using platform::CallOnInterfaceThread;

void showStatus(const std::shared_ptr<LoginWorkerContext> &context, const QString &text)
{
    CallOnInterfaceThread([&] {
        if (context->dialog)
            SendMessage(context->dialog, WM_SETRANGE, WPARAM(ToMultiByte(text, nullptr)), 0);
    });
}

// The program ends: the dialog closes as cancelled and the quit message is posted.
void endProgram(const std::shared_ptr<LoginWorkerContext> &context)
{
    CallOnInterfaceThread([&] {
        if (context->dialog)
            context->dialog->done(QDialog::Rejected);
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    });
}

QPushButton *makeButton(const QString &id, const QString &text, const QRect &at, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setGeometry(at);
    return button;
}

QLabel *makeLabel(const QString &id, const QString &text, const QRect &at, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // captions and company texts come from the settings
    label->setObjectName(id);
    label->setGeometry(at);
    return label;
}

QFont paintedFont(int height)
{
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(height);
    font.setWeight(QFont::Thin);
    return font;
}

} // namespace

CLogin::CLogin(CMainFrame *frame, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_pFrame(frame)
{
    setObjectName(QStringLiteral("164"));
    setFixedSize(kTemplateWidth, kTemplateHeight);
    // Template 164 positions.
    makeLabel(QStringLiteral("1078"), QStringLiteral("用户名:"), QRect(40, 50, 48, 16), this);
    m_pUserCombo = new QComboBox(this);
    m_pUserCombo->setObjectName(QStringLiteral("1002"));
    m_pUserCombo->setEditable(true);
    m_pUserCombo->setInsertPolicy(QComboBox::NoInsert);
    m_pUserCombo->setGeometry(90, 46, 150, 22);
    makeLabel(QStringLiteral("1079"), QStringLiteral("密码:"), QRect(40, 82, 48, 16), this);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setObjectName(QStringLiteral("1003"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setGeometry(90, 78, 150, 22);
    m_pOk = makeButton(QStringLiteral("1"), QStringLiteral("登陆"), QRect(30, 120, 70, 24), this);
    m_pOk->setDefault(true);
    m_pOk->setAutoDefault(true);
    makeButton(QStringLiteral("2"), QStringLiteral("退出"), QRect(110, 120, 70, 24), this);
    makeButton(QStringLiteral("3"), QStringLiteral("设置连接"), QRect(190, 120, 70, 24), this);
    m_pStatus = makeLabel(QStringLiteral("1067"), QString(), QRect(10, 156, 270, 16), this);
    m_pStatus->setAttribute(Qt::WA_TranslucentBackground);

    // The password box starts empty, and logging in waits until the user list has been asked
    // for: a login sent before the connection is settled has nothing to go to.
    m_pOk->setEnabled(false);

    connect(m_pOk, &QPushButton::clicked, this, &CLogin::OnOK);
    connect(findChild<QPushButton *>(QStringLiteral("2")), &QPushButton::clicked, this,
            &CLogin::OnCancel);
    connect(findChild<QPushButton *>(QStringLiteral("3")), &QPushButton::clicked, this,
            &CLogin::OnSetConnection);
    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, [this] { OnTimer(LOGIN_START_TIMER); });
}

CLogin::~CLogin()
{
    // A worker still running uses the frame's gateway and calls back into this window: cut it
    // off from the window, end its wait for the server, then join it, answering its calls to the
    // interface thread meanwhile.
    if (startupTextTargets().loginWindow == this)
        startupTextTargets().loginWindow = nullptr;
    if (m_context) {
        m_context->dialog = nullptr;
        m_context->abort.Abort();
    }
    m_workers.Join();
}

int CLogin::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CLogin::OnInitDialog()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    if (ReadSetting(kBaseSet, QStringLiteral("ShowLink")) != QLatin1String("Y"))
        findChild<QPushButton *>(QStringLiteral("3"))->hide();
    m_pStatus->hide();

    m_splash = QImage(ProgramPath(QStringLiteral("\\Res\\Splash.jpg")));
    if (!m_splash.isNull()) {
        setFixedSize(m_splash.size());
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
        const LoginLayout layout = ComputeLoginLayout(size(), LoginPositionKeys::Read());
        auto moveTo = [this](const char *id, const QPoint &at) {
            if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(id)))
                w->move(at);
        };
        if (!layout.keepUser) {
            moveTo("1078", layout.userLabel);
            moveTo("1002", layout.userCombo);
        }
        if (!layout.keepPass) {
            moveTo("1079", layout.passLabel);
            moveTo("1003", layout.passEdit);
        }
        if (!layout.keepSubmit)
            moveTo("1", layout.submit);
        if (!layout.keepExit)
            moveTo("2", layout.exit);
    }
    m_startTimer.start(kStartTimerMs);
}

void CLogin::OnTimer(int timerId)
{
    if (timerId != LOGIN_START_TIMER)
        return;
    m_startTimer.stop();
    if (m_pFrame)
        m_pFrame->LoginWindow() = this;
    startupTextTargets().loginWindow = this;
    if (!RequestGateway() && m_pFrame)
        SetRequestGateway(&m_pFrame->DataGateway());

    auto context = std::make_shared<LoginWorkerContext>();
    context->dialog = this;
    context->frame = m_pFrame;
    context->gateway = m_pFrame ? &m_pFrame->DataGateway() : RequestGateway();
    m_context = context;
    m_workers.Start([context] { ConnectThread(context); });
}

void CLogin::ConnectThread(std::shared_ptr<LoginWorkerContext> context)
{
    // Every road of the search runs here, also the engine start and the restore, so the login
    // window stays painted; its boxes and dialogs are shown on the interface thread.
    if (!FindDatabaseConnection(context->frame)) {
        endProgram(context);
        return;
    }
    if (context->gateway && context->gateway->OpenLocalDatabase()) {
        ListUsersThread(context);
        return;
    }
    // No database: no connection test; the user can only leave.
    CallOnInterfaceThread([&] {
        if (context->dialog)
            context->dialog->WorkersFinished(false);
    });
}

QString CLogin::ListUsersStatusText(int status)
{
    switch (status) {
    case 0: return QStringLiteral("连接成功但获取数据失败");
    case 1: return QStringLiteral("数据连接成功");
    case 2: return QStringLiteral("操作超时,令牌失效");
    case 3: return QStringLiteral("创建套接字失败");
    case 4: return QStringLiteral("连接服务器失败");
    case 5: return QStringLiteral("等待数据超时");
    case 7: return QStringLiteral("发送数据失败");
    case 8: return QStringLiteral("接收数据失败");
    case 9: return QStringLiteral("IP地址未设定");
    default: return QString();
    }
}

bool CLogin::ListUsersNeedsRetry(int status)
{
    return status >= 3;
}

QString CLogin::NoAnswerText(const QString &reason)
{
    return QStringLiteral("连接成功但服务器没有应答(%1),请查看链接设置是否正确").arg(reason);
}

namespace {

// REQ_LIST_USERS, the connection test: waits kConnectionTestMs at most (no longer than the
// gateway's wait), ended early when the window goes.
ExchangeEnd listUsers(const std::shared_ptr<LoginWorkerContext> &context, CGetData *reply)
{
    CSendData request;
    request.Command = REQ_LIST_USERS;
    const int waitMs = context->gateway ? qMin(CLogin::kConnectionTestMs, context->gateway->ReplyWaitMs())
                                        : CLogin::kConnectionTestMs;
    return SendRequestWithin(*reply, request, waitMs, context->abort);
}

} // namespace

QString CLogin::TestConnection(const std::shared_ptr<LoginWorkerContext> &context, bool again)
{
    CGetData reply;
    switch (listUsers(context, &reply)) {
    case ExchangeEnd::Cancelled:
        return QString(); // the window has gone
    case ExchangeEnd::Unreachable:
        showStatus(context, CLogin::ListUsersStatusText(REPLY_CONNECT_FAILED));
        return QStringLiteral("连接失败,请查看链接设置是否正确");
    case ExchangeEnd::Failed:
        // The server took the connection and gave no reply (it is frozen, or it is no server).
        showStatus(context, reply.Message);
        return CLogin::NoAnswerText(reply.Message);
    case ExchangeEnd::Replied:
        break;
    }
    const QString text = CLogin::ListUsersStatusText(reply.Status);
    if (reply.Status == 1)
        CallOnInterfaceThread([&] {
            if (context->dialog)
                context->dialog->FillUserList(reply.DataXml);
        });
    showStatus(context, reply.Status == 1 && again ? QStringLiteral("连接服务器成功") : text);
    return CLogin::ListUsersNeedsRetry(reply.Status) ? text : QString();
}

void CLogin::ListUsersThread(std::shared_ptr<LoginWorkerContext> context)
{
    showStatus(context, QStringLiteral("正在连接服务器"));
    // Until the server answers, each failure offers the settings again with its reason; the
    // user may close them and leave with 退出. The program never ends here on its own.
    QString reason = TestConnection(context, false);
    while (!reason.isEmpty() && AskServer(context, reason))
        reason = TestConnection(context, true);
    CallOnInterfaceThread([&] {
        if (context->dialog)
            context->dialog->WorkersFinished(true);
    });
}

bool CLogin::AskServer(const std::shared_ptr<LoginWorkerContext> &context, const QString &text)
{
    bool accepted = false;
    CallOnInterfaceThread([&] {
        if (!context->dialog)
            return;
        CServerSet dialog(context->dialog);
        // The login applies the settings and tests the connection right after OK.
        dialog.SetAppliedByCaller(true);
        if (!text.isEmpty())
            dialog.SetTitle(text);
        dialog.SetServer(g_strServer);
        dialog.SetSecondServer(g_strSecondServer);
        dialog.SetPort(QString::number(g_nPort));
        if (dialog.DoModal() != 1)
            return;
        accepted = true;
        g_strServer = dialog.Server();
        g_strSecondServer = dialog.SecondServer();
        g_nPort = dialog.Port().trimmed().toInt();
        WriteSetting(kBaseSet, QStringLiteral("Server"), g_strServer);
        WriteSetting(kBaseSet, QStringLiteral("SecondServer"), g_strSecondServer);
        WriteSetting(kBaseSet, QStringLiteral("Port"), QString::number(g_nPort));
    });
    return accepted;
}

void CLogin::WorkersFinished(bool enableLogin)
{
    if (enableLogin)
        m_pOk->setEnabled(true);
}

bool CLogin::WorkersRunning() const
{
    return m_workers.Running() > 0;
}

QString CLogin::Password() const
{
    return m_pPassword->text();
}

void CLogin::FillUserList(const QString &dataXml)
{
    for (const auto &row : ReplyTextRows(dataXml)) {
        const auto name = row.constFind(QStringLiteral("USERNAME"));
        if (name != row.constEnd())
            m_pUserCombo->addItem(*name);
    }
    if (m_pUserCombo->count() > 0)
        m_pUserCombo->setCurrentIndex(0);
}

LRESULT CLogin::OnStartupText(WPARAM wParam, LPARAM)
{
    const QString text = TakeStartupText(wParam);
    m_pStatus->hide();
    m_pStatus->resize(12 * int(text.size()), m_pStatus->height());
    m_pStatus->setText(text);
    m_pStatus->show();
    m_pStatus->repaint();
    return 0;
}

bool CLogin::event(QEvent *event)
{
    if (platform::WindowMessage *message = platform::asWindowMessage(event)) {
        if (message->message() == WM_SETRANGE) {
            message->result = OnStartupText(message->wParam, message->lParam);
            return true;
        }
    }
    return QDialog::event(event);
}

void CLogin::showBox(const QString &text)
{
    platform::prompt().messageBox(this, text, res::AFX_IDS_APP_TITLE, platform::MB_OK);
}

void CLogin::OnOK()
{
    const QString userName = m_pUserCombo->currentText();
    const QString digest = CMd5Digest().HexDigest(m_pPassword->text());
    SetStoredLogin(userName, digest);

    CSendData request;
    request.Command = REQ_LOGIN;
    request.CtrlName = userName;
    request.KeyValue = digest;
    CGetData reply;
    // A request that failed on its way (the server could not be reached, did not answer, the
    // wait was cancelled) has been reported by the request path: it is no wrong password.
    if (!SendRequest(reply, request) || ReplyFailureShown(reply))
        return;
    switch (reply.Status) {
    case LOGIN_BAD_PASSWORD:
        showBox(QStringLiteral("用户名或密码不正确!"));
        return;
    case LOGIN_ALREADY_ONLINE:
        showBox(QStringLiteral("该用户已在线!"));
        return;
    case LOGIN_TOO_MANY_USERS:
        showBox(QStringLiteral("在线用户数已达最大限制"));
        return;
    case LOGIN_OK:
        break;
    default:
        return;
    }
    if (g_nNetSign == 1 && reply.Token <= 0) {
        if (!reply.Message.isEmpty())
            showBox(reply.Message);
        return;
    }
    if (!ParseLoginReply(reply)) {
        OnCancel();
        return;
    }
    done(QDialog::Accepted);
}

bool CLogin::ParseLoginReply(const CGetData &reply)
{
    ApplyLoginReply(reply, m_pFrame);
    TakeRequestShare(reply);
    // The keep-alive timer lives on the main window, which the view records only after the
    // login; record it now so the timer starts with the session.
    if (m_pFrame && !g_hMainWnd)
        g_hMainWnd = m_pFrame;
    RestartKeepAliveTimer();
    return UpdateClientCache();
}

bool CLogin::UpdateClientCache()
{
    // The server's design-change time is kept by the frame; without one there is nothing to
    // compare the copy with.
    if (g_nNetSign != 1 || !m_pFrame)
        return true;
    ClientCacheUpdate update{m_pFrame->DataGateway(), m_pFrame->LastLoginTime(),
                             [this](const QString &text) { ShowWideStatus(text); }};
    return update.Run();
}

void CLogin::ShowWideStatus(const QString &text)
{
    if (text.isEmpty()) {
        m_pStatus->hide();
        return;
    }
    m_pStatus->resize(30 * int(text.size()), m_pStatus->height());
    m_pStatus->setText(text);
    m_pStatus->show();
    m_pStatus->repaint();
}

void CLogin::OnCancel()
{
    // The connection test under way ends now, not when the server answers.
    if (m_context)
        m_context->abort.Abort();
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    done(QDialog::Rejected);
}

void CLogin::reject()
{
    OnCancel(); // Escape
}

void CLogin::OnSetConnection()
{
    CServerSet dialog(this);
    CDataGateway *gateway = m_pFrame ? &m_pFrame->DataGateway() : RequestGateway();
    dialog.SetProbe([gateway](const QStringList &hosts, int port) {
        return ProbeServer(hosts, port, gateway ? gateway->Waiter() : nullptr);
    });
    dialog.DoModal();
}

void CLogin::paintEvent(QPaintEvent *)
{
    if (m_splash.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_splash);
    auto drawText = [&painter](const QString &text, const QPoint &at, int height) {
        painter.setFont(paintedFont(height));
        painter.drawText(QRect(at, QSize(4000, height * 2)), Qt::AlignLeft | Qt::AlignTop, text);
    };
    auto key = [](const char *name) { return ReadSetting(kBaseSet, QString::fromLatin1(name)); };
    const QString caption = key("MainWndCaption");
    if (!caption.isEmpty())
        drawText(caption, PaintedTextPosition(key("CaptionX"), key("CaptionY"), QPoint(80, 100)),
                 54);
    const QString company = key("CompanyName");
    if (!company.isEmpty())
        drawText(company,
                 PaintedTextPosition(key("CompanyNameX"), key("CompanyNameY"), QPoint(90, 157)),
                 24);
    drawText(QStringLiteral("V") + FormatDecimal(kSoftVersion, 1),
             PaintedTextPosition(key("SoftVersionX"), key("SoftVersionY"), QPoint(90, 185)), 24);
}

void CLogin::mousePressEvent(QMouseEvent *event)
{
    m_bDragging = true;
    m_lastMouse = event->globalPosition().toPoint();
    QDialog::mousePressEvent(event);
}

void CLogin::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging) {
        const QPoint now = event->globalPosition().toPoint();
        move(pos() + (now - m_lastMouse));
        m_lastMouse = now;
    }
    QDialog::mouseMoveEvent(event);
}

void CLogin::mouseReleaseEvent(QMouseEvent *event)
{
    m_bDragging = false;
    m_lastMouse = QPoint();
    QDialog::mouseReleaseEvent(event);
}
