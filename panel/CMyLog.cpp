/*
 * Runs a panel engine inside a modal dialog. DoModal first loads the design and requests its data,
 * then enters the modal loop; every ending goes through EndDialog, whose code becomes the answer.
 * Window messages arrive in event() and are handed to the engine, which calls back through the
 * PanelHost methods. Key presses are caught by an application-wide filter that must be removed
 * before the dialog is gone.
 */
#include "panel/CMyLog.h"

#include "shell/DesignFrame.h"

#include "panel/PanelKeys.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QApplication>
#include <QKeyEvent>

CMyLog::CMyLog(QWidget *parent)
    : QDialog(parent)
    , m_panel(this)
{
    setWindowTitle(QStringLiteral("数据窗口"));
    qApp->installEventFilter(this);
}

CMyLog::~CMyLog()
{
    qApp->removeEventFilter(this);
    // The controls go while the dialog, which is the engine's host and their parent, is still
    // whole.
    m_panel.DestroyControls();
}

int CMyLog::RunModal(QWidget *owner, int modelId, const QString &presets, QString *record,
                     const std::function<bool(const QString &collected)> &accept)
{
    CMyLog dialog(owner);
    PanelEngine &panel = dialog.Panel();
    panel.ModelId = modelId;
    panel.OpenParams = presets;
    panel.AcceptCollected = accept;
    if (record)
        panel.ResultText = *record;
    const int answer = dialog.DoModal();
    // A window that ends in any other way leaves the caller's record as it was.
    if (answer == platform::IDOK && record)
        *record = panel.ResultText;
    return answer;
}

int CMyLog::DoModal()
{
    // Cleared on each run, since a value left from an earlier run would make DoModal return before
    // the loop.
    m_ended = false;
    setResult(0);
    OnInitDialog();
    // A window that ended while it was being built does not enter the modal loop.
    if (m_ended)
        return result();
    return platform::prompt().execDialog(this);
}

bool CMyLog::OnInitDialog()
{
    m_panel.WindowName = QStringLiteral("Dlg0");
    if (GenerateWindow())
        RequestWindowData(1);
    // Without its design (the request failed and was reported) the window does not open empty.
    else if (m_panel.DesignRequestFailed())
        EndDialog(platform::IDCANCEL);
    return true;
}

bool CMyLog::GenerateWindow()
{
    const bool built = m_panel.LoadDesign();
    // Centred on the owner.
    if (QWidget *owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        // Placed after LoadDesign, so the centring uses the size the dialog has once the design is
        // loaded.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    return built;
}

void CMyLog::CreateWindowControls(const std::vector<std::unique_ptr<CDlgFile1>> &records,
                                  QWidget *parent, QList<CtrlEntry> *list)
{
    m_panel.CreateControls(records, parent, list, DesignScale());
}

void CMyLog::RequestWindowData(int firstFill)
{
    m_panel.RequestData(firstFill);
}

void CMyLog::EndDialog(int code)
{
    // Set before done() so that DoModal can tell an end during building, when no modal loop is
    // running yet, and so that a later reject() no longer asks about running jobs.
    m_ended = true;
    done(code);
}

DesignScale CMyLog::PlaceDesign(int width, int height)
{
    // The design keeps the outer size; the window's own frame is around the client area.
    resize(DesignClientSize(QSize(width, height)));
    return DesignScale();
}

// Codes other than MT_OK and MT_CANCEL all end the dialog with 0.
void CMyLog::ClosePanel(int code)
{
    if (code == MT_OK)
        EndDialog(platform::IDOK);
    else if (code == MT_CANCEL)
        EndDialog(platform::IDCANCEL);
    else
        EndDialog(0);
}

void CMyLog::reject()
{
    // Esc and the close box keep the window while the user keeps its running job.
    if (!m_ended && !m_panel.MayCloseWithRunningJobs())
        return;
    EndDialog(platform::IDCANCEL);
}

bool CMyLog::event(QEvent *e)
{
    platform::WindowMessage *m = platform::asWindowMessage(e);
    if (!m)
        return QDialog::event(e);
    const UINT msg = m->message();
    if (msg == WM_DATACHANGE)
        m->result = m_panel.OnAction(m->wParam, m->lParam);
    else if (msg == WM_SENDTOWND)
        m->result = m_panel.RouteToNamedControl(m->wParam, m->lParam);
    else if (msg == WM_SOCKETRET)
        m->result = m_panel.OnWindowDataResult(m->wParam, m->lParam);
    else if (msg == WM_DYNSENDMESSAGE)
        onEnter(m->wParam);
    else
        return QDialog::event(e);
    // The message's answer travels back in m->result; true only marks the event as handled.
    return true;
}

void CMyLog::onEnter(WPARAM wParam)
{
    if (wParam != 1)
        return;
    if (m_panel.EnterOk) {
        MessageArgs args;
        args.Target = m_panel.WindowName;
        // args lives on this stack frame, so the message has to be sent and not posted: the engine
        // must be finished with the pointer before this returns.
        SendMessage(this, WM_DATACHANGE, MT_OK, LPARAM(&args));
    } else {
        m_panel.AskFocusedControl();
    }
}

bool CMyLog::eventFilter(QObject *watched, QEvent *e)
{
    const QKeyEvent *key = HostKeyPress(this, watched, e);
    if (!key)
        return false;
    // Registered hot keys reach the window as hot-key presses.
    if (const int vk = RegisteredHotKey(m_panel, *key)) {
        // The press is swallowed whatever OnHotKey answers, so the focused control does not see it
        // as well.
        m_panel.OnHotKey(vk);
        return true;
    }
    // Windows of other types leave Tab and Enter to Qt's normal handling.
    const int type = m_panel.WindowType;
    const bool keyTypes = type == 1 || type == 2 || type == 3 || type == 5;
    if (!keyTypes)
        return false;
    if (IsTabKey(*key))
        return m_panel.AskFocusedControl();
    // Enter is posted with 1, the value onEnter insists on, and the filter still returns false.
    // The focused control therefore gets the key first, and the posted message is handled
    // afterwards.
    if (IsEnterKey(*key))
        PostMessage(this, WM_DYNSENDMESSAGE, 1, 0);
    return false;
}
