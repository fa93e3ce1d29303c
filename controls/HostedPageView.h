#pragma once
// What the chart, the map and the HTML page control share: a window that shows one hosted page
// over its whole face, created as a designed control, the common show/hide/enable/disable
// commands, and script calls into the page.
#include "controls/HostedPage.h"
#include "platform/WinTypes.h"

#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>

class HostedPageView : public QWidget {
    Q_OBJECT
public:
    explicit HostedPageView(QWidget *parent = nullptr);
    ~HostedPageView() override;

    // Makes the page when the window is created; the web engine's page unless set before.
    HostedPageFactory PageFactory;

    QString Name;   // Str1
    int Hidden = 0; // 1: created without being shown
    int m_nControlId = 0;

    // Whether the page reported a finished load since its last navigation.
    bool PageLoaded() const { return m_bLoaded; }
    // The page, once the window exists; null before.
    HostedPage *Page() const { return m_page.get(); }
    // Calls a script function of the page with one text argument (CallScriptFunction); with
    // wantResult its answer as text. Empty without a page.
    QString CallScriptFunction(const QString &name, const QString &argument,
                               bool wantResult = false);

protected:
    // Places the window in parent at rect (shown unless hidden) and makes its page. False, and
    // nothing done, without a parent.
    bool CreatePageWindow(const QRect &rect, QWidget *parent, const HostedPageOptions &options,
                          bool visible);
    // Loads address into the page; own false: a page without window.external.Exec.
    void NavigateTo(const QUrl &address, bool own = true);
    // The page reports a finished load.
    virtual void OnDocumentComplete(bool) {}
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<HostedPage> m_page;
    bool m_bLoaded = false;
};

// A program-folder path ("\Assist\Chart\Chart.html") as a local file address.
QUrl ProgramFileUrl(const QString &windowsPath);
