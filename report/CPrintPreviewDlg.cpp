/*
 * Builds a toolbar over the page canvas and sends each button through OnCommand to the canvas, to
 * a helper dialog or to the print job. DoModal starts the worker and then runs the modal loop; the
 * page count arrives there as WM_REFRESHPRINTWINDOW, which event() turns into ShowPage(1). The
 * current page and the count are kept here to set the buttons, while the request, the page store
 * and the paper height stay in the canvas. SetRequest has to come before DoModal, because the
 * worker is started from the canvas's request.
 */
#include "report/CPrintPreviewDlg.h"

#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "report/CPageHeightDlg.h"
#include "report/CPreviewCanvas.h"
#include "report/CPrintProgress.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QToolBar>
#include <QVBoxLayout>

CPrintPreviewDlg::CPrintPreviewDlg(QWidget *parent)
    : QDialog(parent), m_toolBar(new QToolBar(this)), m_canvas(new CPreviewCanvas(this))
{
    setObjectName(QStringLiteral("253"));
    setWindowTitle(QStringLiteral("打印预览"));
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(60, 70, 120));
    setPalette(ground);
    setAutoFillBackground(true);
    m_toolBar->setObjectName(QStringLiteral("256"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setAutoFillBackground(true);
    // Child widgets inherit the dialog's dark ground, so the toolbar takes the application palette
    // back.
    m_toolBar->setPalette(QApplication::palette());
    addCommand(ID_PREVIEW_FIRST, QStringLiteral("首页"), QString());
    addCommand(ID_PREVIEW_PREVIOUS, QStringLiteral("上一页"), QString());
    addCommand(ID_PREVIEW_GOTO, QStringLiteral("转到"), QString());
    addCommand(ID_PREVIEW_NEXT, QStringLiteral("下一页"), QString());
    addCommand(ID_PREVIEW_LAST, QStringLiteral("尾页"), QString());
    m_toolBar->addSeparator();
    addCommand(ID_FIT_WIDTH, QStringLiteral("宽度适合"), QString());
    addCommand(ID_FIT_HEIGHT, QStringLiteral("高度适合"), QString());
    addCommand(ID_FIT_PAGE, QStringLiteral("宽高适合"), QString());
    addCommand(ID_REPORT_HEIGHT, QStringLiteral("报表高度"),
               QStringLiteral("设置报表的高度,报表高度直接影响换页,请将报表高度设置成最接近您使用的打印纸的实际高度"));
    m_toolBar->addSeparator();
    addCommand(ID_PREVIEW_PRINT, QStringLiteral("打印"), QString());
    addCommand(ID_PREVIEW_EXIT, QStringLiteral("退出"), QString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_canvas, 1);
    resize(800, 600);
}

void CPrintPreviewDlg::addCommand(int id, const QString &text, const QString &tip)
{
    QAction *action = m_toolBar->addAction(text);
    // The id as object name is the key by which Command() finds the action again.
    action->setObjectName(QString::number(id));
    action->setToolTip(tip.isEmpty() ? text : tip);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
}

QAction *CPrintPreviewDlg::Command(int id) const
{
    // Gives null for an id that addCommand never registered. setNavigation and ShowPage use the
    // result unchecked, so the navigation buttons and 转到 must stay on the toolbar.
    return m_toolBar->findChild<QAction *>(QString::number(id));
}

void CPrintPreviewDlg::SetRequest(const CSendData &request)
{
    m_canvas->SetRequest(request);
}

const CSendData &CPrintPreviewDlg::Request() const
{
    return m_canvas->Request();
}

int CPrintPreviewDlg::DoModal()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    // The worker has to be started first, since the next call returns only when the dialog closes.
    m_canvas->StartWorker();
    return platform::prompt().execDialog(this);
}

bool CPrintPreviewDlg::event(QEvent *event)
{
    if (platform::WindowMessage *message = platform::asWindowMessage(event)) {
        if (message->message() == WM_REFRESHPRINTWINDOW) {
            // lParam carries the number of stored pages. It is set before ShowPage, which reads it
            // to choose the button states.
            m_nPageCount = int(message->lParam);
            ShowPage(1);
            update();
            return true;
        }
    }
    return QDialog::event(event);
}

void CPrintPreviewDlg::setNavigation(bool first, bool previous, bool next, bool last)
{
    Command(ID_PREVIEW_FIRST)->setEnabled(first);
    Command(ID_PREVIEW_PREVIOUS)->setEnabled(previous);
    Command(ID_PREVIEW_NEXT)->setEnabled(next);
    Command(ID_PREVIEW_LAST)->setEnabled(last);
}

void CPrintPreviewDlg::ShowPage(int n)
{
    m_nCurPage = n;
    m_canvas->ShowPage(n);
    // A single page leaves nowhere to go, so all four navigation buttons and 转到 go grey.
    if (m_nPageCount == 1) {
        setNavigation(false, false, false, false);
        Command(ID_PREVIEW_GOTO)->setEnabled(false);
        return;
    }
    // A number outside 1 to the count leaves the buttons as they are; with a count of 0 every n
    // ends here.
    if (n < 1 || n > m_nPageCount)
        return;
    Command(ID_PREVIEW_GOTO)->setEnabled(true);
    // With 3 pages, page 1 enables next and last, page 2 all four, and page 3 first and previous.
    if (n == 1)
        setNavigation(false, false, true, true);
    else if (n == m_nPageCount)
        setNavigation(true, true, false, false);
    else
        setNavigation(true, true, true, true);
}

void CPrintPreviewDlg::OnCommand(int id)
{
    switch (id) {
    case ID_PREVIEW_FIRST: ShowPage(1); break;
    // No range check is made here or for the next page: the limit is the button that ShowPage
    // disables on the first and last of several pages.
    case ID_PREVIEW_PREVIOUS: ShowPage(m_nCurPage - 1); break;
    case ID_PREVIEW_GOTO: goToPage(); break;
    case ID_PREVIEW_NEXT: ShowPage(m_nCurPage + 1); break;
    case ID_PREVIEW_LAST: ShowPage(m_nPageCount); break;
    case ID_FIT_WIDTH: m_canvas->SetFitMode(FIT_WIDTH); break;
    case ID_FIT_HEIGHT: m_canvas->SetFitMode(FIT_HEIGHT); break;
    // This button selects FIT_PHYSICAL, the mode in which the canvas starts.
    case ID_FIT_PAGE: m_canvas->SetFitMode(FIT_PHYSICAL); break;
    case ID_REPORT_HEIGHT: setReportHeight(); break;
    case ID_PREVIEW_PRINT: printHeldPages(); break;
    case ID_PREVIEW_EXIT: done(0); break;
    default: break;
    }
}

void CPrintPreviewDlg::goToPage()
{
    if (!m_canvas->IsReady() || m_nPageCount < 1)
        return;
    QInputDialog ask(this);
    ask.setWindowTitle(QStringLiteral("转到"));
    ask.setLabelText(QStringLiteral("页码(1-%1):").arg(m_nPageCount));
    ask.setInputMode(QInputDialog::IntInput);
    // The range bounds the answer, so the number handed to ShowPage lies between 1 and the page
    // count.
    ask.setIntRange(1, m_nPageCount);
    ask.setIntValue(m_nCurPage);
    if (platform::prompt().execDialog(&ask) == QDialog::Accepted)
        ShowPage(ask.intValue());
}

// The preview holds the table Report until it closes, so its pages are printed from there.
void CPrintPreviewDlg::printHeldPages()
{
    if (!m_canvas->IsReady() || !m_canvas->Store())
        return;
    // The progress dialog keeps only a reference to the store. The canvas owns the store and
    // outlives this local dialog.
    CPrintProgress progress(*m_canvas->Store(), this);
    // Has to be set before the dialog is shown, as the job takes its page range from it.
    progress.SetPageCount(m_nPageCount);
    platform::prompt().execDialog(&progress);
}

// The report height is the designers' setting: after it is set the preview closes, since its
// pages were broken at the old height.
void CPrintPreviewDlg::setReportHeight()
{
    if (!g_nMayDesign) {
        platform::prompt().messageBox(
            this, QStringLiteral("您不具有管理员权限，不能修改报表高度。只有管理员才可修改报表高度"),
            QStringLiteral("提示"), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    CPageHeightDlg dialog(this);
    dialog.ReportNodeId = Request().Param;
    dialog.CurrentHeight = m_canvas->PaperHeight();
    // The new height starts out equal to the current one.
    dialog.NewHeight = m_canvas->PaperHeight();
    if (dialog.DoModal() != 1)
        return;
    // Stored in the canvas before closing, so that Canvas()->PaperHeight() still gives the new
    // height after DoModal has returned.
    m_canvas->SetPaperHeight(dialog.NewHeight);
    done(0);
}
