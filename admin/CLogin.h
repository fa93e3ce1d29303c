#pragma once
// The login window: a splash picture with the user and password boxes. While it is open a worker
// thread settles and opens the database connection and then lists the user names (in the
// network setting that first request is the connection test: a server that cannot be reached or
// does not answer within kConnectionTestMs opens the server settings with the reason). OK sends
// the login with the password digest and stores the session values. Leaving ends the worker's
// exchange at once. The worker never touches a widget: each widget action runs on the interface
// thread.
#include "platform/WinTypes.h"
#include "platform/WorkerThreads.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class CDataGateway;
class CGetData;
class CMainFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct LoginWorkerContext;

// Reply status of REQ_LOGIN.
enum LoginStatus : int {
    LOGIN_BAD_PASSWORD = 0,
    LOGIN_OK = 1,
    LOGIN_ALREADY_ONLINE = 3,
    LOGIN_TOO_MANY_USERS = 4,
};

class CLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int LOGIN_START_TIMER = 100;
    static constexpr int kStartTimerMs = 100;
    // Size of dialog template 164 (195 x 111 dialog units) in pixels.
    static constexpr int kTemplateWidth = 293;
    static constexpr int kTemplateHeight = 181;
    // How long the connection test waits for the server's user list: a server that takes longer
    // for so small a reply is as good as none for logging in.
    static constexpr int kConnectionTestMs = 10000;

    // frame: the main frame whose gateway, login-window record and session members the login
    // uses; may be null (then the request path's gateway is used and no frame values are kept).
    explicit CLogin(CMainFrame *frame, QWidget *parent = nullptr);
    ~CLogin() override;

    // Lays the window out, arms the start timer and runs the dialog modally through the prompt.
    // Returns 1 (IDOK) after a successful login, else 0.
    int DoModal();
    // The opening layout (splash picture, positions) and the start timer.
    void OnInitDialog();

    void OnOK();
    void OnCancel();
    void OnSetConnection();
    void OnTimer(int timerId);
    // WM_SETRANGE: the status line shows the text (a heap ANSI copy, freed here).
    LRESULT OnStartupText(WPARAM wParam, LPARAM lParam);
    // Appends the USERNAME of every ROW of a DATA document to the user combo, selects the first.
    void FillUserList(const QString &dataXml);

    // True while the worker thread runs (tests wait for it).
    bool WorkersRunning() const;
    bool HasSplash() const { return !m_splash.isNull(); }
    QString Password() const;

    // The status text for a REQ_LIST_USERS reply status, and whether that status asks for the
    // server settings.
    static QString ListUsersStatusText(int status);
    static bool ListUsersNeedsRetry(int status);
    // The title of the server settings opened when the server took the connection but did not
    // answer (reason: the failed step's text).
    static QString NoAnswerText(const QString &reason);


protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void reject() override;

private:
    friend struct LoginWorkerContext;
    static void ConnectThread(std::shared_ptr<LoginWorkerContext> context);
    static void ListUsersThread(std::shared_ptr<LoginWorkerContext> context);
    // One connection test and what it told: the status shown, the user list filled when the
    // server answered (again: after new settings). The reason to offer the connection settings
    // with; empty when there is none (the server answered, or the window has gone).
    static QString TestConnection(const std::shared_ptr<LoginWorkerContext> &context, bool again);
    // The connection settings, titled with the reason; true when the user took new ones.
    static bool AskServer(const std::shared_ptr<LoginWorkerContext> &context, const QString &text);
    // False when the program must end (the local cache could not be opened).
    bool ParseLoginReply(const CGetData &reply);
    bool UpdateClientCache();
    // The status line: shown with the text, its width 30 pixels per character; hidden for an
    // empty text.
    void ShowWideStatus(const QString &text);
    void WorkersFinished(bool enableLogin);
    void showBox(const QString &text);

    CMainFrame *m_pFrame;
    bool m_bDragging = false;
    QPoint m_lastMouse;
    QImage m_splash;
    QComboBox *m_pUserCombo;
    QLineEdit *m_pPassword;
    QLabel *m_pStatus;
    QPushButton *m_pOk;
    QTimer m_startTimer;
    std::shared_ptr<LoginWorkerContext> m_context;
    bool m_bInitialised = false;
    platform::WorkerThreads m_workers;
};
