#pragma once
// A web page hosted in a control (the chart, the map, the HTML page control): it loads an
// address, calls a global script function of the page with one text argument, and passes the
// page's window.external.Exec calls to the control. The program shows pages on the web engine
// (WebEnginePage); most tests hand the controls a fake.
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

class HostedPage {
public:
    virtual ~HostedPage() = default;

    // The view that shows the page; the control lays it over its whole face.
    virtual QWidget *View() = 0;
    // Starts loading address. Only a page loaded here as the control's own (and its server's
    // redirects) may call Exec; a page loaded with own false, and a page it navigates on to, may
    // not.
    virtual void Navigate(const QUrl &address, bool own = true) = 0;
    // Calls the page's global function name with argument as its one string argument. With
    // wantResult the call waits for the function's result as text; the empty text when the page
    // has no such function, the call failed or the function returned nothing. Without it the
    // call is only started.
    virtual QString CallFunction(const QString &name, const QString &argument, bool wantResult) = 0;

    // Set by the control before Navigate: the page reports a finished load (ok false when it
    // failed).
    std::function<void(bool ok)> LoadFinished;
    // Set by a control that offers window.external.Exec to its page; unset, the page has none.
    std::function<bool(const QString &text)> Exec;
};

// What the control asks of a new page.
struct HostedPageOptions {
    bool scrollBars = false; // the page shows scroll bars
    bool withExec = false;   // the page gets window.external.Exec
    bool remoteResources = false; // a local page may load from web servers (map tiles)
    // A program page (the chart, the map): it loads only the files of the folder of the page it
    // was navigated to and, when reachServer is set, from that web server (an address or tile
    // template, PageReach); scripts open no windows.
    bool confined = false;
    QString reachServer;
};

// Makes the page of a control; owner becomes the view's parent.
using HostedPageFactory =
    std::function<std::unique_ptr<HostedPage>(QWidget *owner, const HostedPageOptions &options)>;

// The web engine's page, which the controls use unless they are given another factory.
std::unique_ptr<HostedPage> CreateWebEnginePage(QWidget *owner, const HostedPageOptions &options);
