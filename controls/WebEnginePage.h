#pragma once
// The hosted page on Qt WebEngine: a QWebEngineView whose page calls script functions with
// runJavaScript, and reaches window.external.Exec through a QWebChannel. Exec answers only while
// the document shown is the one the control navigated to. A confined page's requests pass a
// request interceptor that lets through only what its PageReach allows.
#include "controls/HostedPage.h"

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>

class QWebChannel;
class QWebEngineView;
class ReachInterceptor;

// The page of the view: it tells whether the document shown is the control's own.
class GuardedWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit GuardedWebPage(QObject *parent = nullptr);

    // Called just before the control's navigation starts: own, or a page without standing.
    void ExpectNavigation(bool own) { m_expectOwn = own; }
    // Whether the current (or starting) main-frame document is the control's own.
    bool IsOwnDocument() const { return m_own; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    bool m_expectOwn = false;
    bool m_own = false;
};

// window.external of the page, as the web channel publishes it.
class PageExternal : public QObject {
    Q_OBJECT
public:
    PageExternal(GuardedWebPage *page, HostedPage *host);
    // The page's Exec(text): runs the control's handler for the control's own document only.
    Q_INVOKABLE bool Exec(const QString &text);

private:
    QPointer<GuardedWebPage> m_page;
    HostedPage *m_host;
};

class WebEnginePage : public HostedPage {
public:
    WebEnginePage(QWidget *owner, const HostedPageOptions &options);
    ~WebEnginePage() override;

    QWidget *View() override;
    void Navigate(const QUrl &address, bool own) override;
    QString CallFunction(const QString &name, const QString &argument, bool wantResult) override;

private:
    QPointer<QWebEngineView> m_view;
    QPointer<GuardedWebPage> m_page;
    PageExternal *m_external = nullptr;
    QWebChannel *m_channel = nullptr;
    ReachInterceptor *m_reach = nullptr; // confined pages only
    QString m_reachServer;
};

// What the program does before it creates its application object so that hosted pages can run:
// the web engine shares its graphics contexts, and as root (where the engine refuses to start
// inside its sandbox) QTWEBENGINE_DISABLE_SANDBOX=1 is set unless the environment sets it.
void PrepareWebEngine();
