/*
 * Ties a hosted page to the life of its window. CreatePageWindow calls PageFactory, so another
 * factory must be set before it, and NavigateTo does nothing until a page exists. The loaded flag
 * falls at each navigation made through NavigateTo and rises when the page reports back.
 */
#include "controls/HostedPageView.h"

#include "controls/ControlContract.h"
#include "foundation/ProcessFacts.h"
#include "platform/ProgramDir.h"

#include <QResizeEvent>

HostedPageView::HostedPageView(QWidget *parent)
    : QWidget(parent)
    , PageFactory(CreateWebEnginePage)
{
}

HostedPageView::~HostedPageView() = default;

bool HostedPageView::CreatePageWindow(const QRect &rect, QWidget *parent,
                                      const HostedPageOptions &options, bool visible)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    // On a repeated call the old page is destroyed before the new one is made.
    m_page.reset();
    if (PageFactory)
        m_page = PageFactory(this, options);
    if (m_page) {
        m_page->LoadFinished = [this](bool ok) {
            // Set before the call, so an override sees PageLoaded() true; a failed load sets it
            // too.
            m_bLoaded = true;
            OnDocumentComplete(ok);
        };
        if (QWidget *view = m_page->View()) {
            view->setParent(this);
            // The view uses this window's coordinates: a rect at (10, 20) sized 300 by 200 becomes
            // (0, 0) with the same size.
            view->setGeometry(rect.translated(-rect.topLeft()));
            view->show();
        }
    }
    setVisible(visible);
    return true;
}

void HostedPageView::NavigateTo(const QUrl &address, bool own)
{
    if (!m_page)
        return;
    // Cleared first, so that a load reported during Navigate is not wiped out.
    m_bLoaded = false;
    m_page->Navigate(address, own);
}

QString HostedPageView::CallScriptFunction(const QString &name, const QString &argument,
                                           bool wantResult)
{
    return m_page ? m_page->CallFunction(name, argument, wantResult) : QString();
}

void HostedPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_page && m_page->View())
        m_page->View()->setGeometry(QRect(QPoint(0, 0), event->size()));
}

QUrl ProgramFileUrl(const QString &windowsPath)
{
    // No separator is added between the two parts.
    return QUrl::fromLocalFile(g_process.ProgramDir + NativePath(windowsPath));
}
