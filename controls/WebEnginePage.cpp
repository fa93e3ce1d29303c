#include "controls/WebEnginePage.h"

#include "controls/PageReach.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>

#include <unistd.h>

namespace {

// How long a call that wants its result waits for the page.
constexpr int kPageCallWaitMs = 5000;

// window.external.Exec for the page: calls made before the channel is up wait for it. The object
// replaces the browser's own window.external.
const char kExternalBootstrap[] = R"JS(
(function () {
    var pending = [];
    var bridge = null;
    window.external = {
        Exec: function (text) {
            text = String(text);
            if (bridge) bridge.Exec(text); else pending.push(text);
            return true;
        }
    };
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.external;
        pending.forEach(function (text) { bridge.Exec(text); });
        pending = [];
    });
})();
)JS";

// Calls window[name] with one string argument; null when there is no such function, else the
// result as text (null for undefined and null). Name and argument come in as JSON strings.
const char kCallFunction[] = R"JS(
(function (args) {
    var f = window[args[0]];
    if (typeof f !== 'function') return null;
    var r = f.call(window, args[1]);
    return (r === undefined || r === null) ? null : String(r);
})(%1)
)JS";

QString webChannelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Refuses every request of a confined page that its reach does not allow, the page's own
// navigations included.
class ReachInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    PageReach reach;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!reach.Allows(info.requestUrl()))
            info.block(true);
    }
};

GuardedWebPage::GuardedWebPage(QObject *parent)
    : QWebEnginePage(parent)
{
}

bool GuardedWebPage::acceptNavigationRequest(const QUrl &, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return true;
    // A server's redirect keeps the document's standing; every other navigation is either the
    // control's own or one the page started.
    if (type != NavigationTypeRedirect) {
        m_own = m_expectOwn;
        m_expectOwn = false;
    }
    return true;
}

PageExternal::PageExternal(GuardedWebPage *page, HostedPage *host)
    : QObject(page)
    , m_page(page)
    , m_host(host)
{
}

bool PageExternal::Exec(const QString &text)
{
    if (!m_page || !m_page->IsOwnDocument() || !m_host->Exec)
        return false;
    return m_host->Exec(text);
}

WebEnginePage::WebEnginePage(QWidget *owner, const HostedPageOptions &options)
{
    m_view = new QWebEngineView(owner);
    m_page = new GuardedWebPage(m_view);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, options.scrollBars);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                           options.remoteResources);
    if (options.confined) {
        // Local file access stays on: without it the engine refuses the page its own scripts;
        // the interceptor keeps the page to its folder instead.
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        m_reach = new ReachInterceptor(m_page);
        m_reachServer = options.reachServer;
        m_page->setUrlRequestInterceptor(m_reach);
    }
    QObject::connect(m_page, &QWebEnginePage::loadFinished, m_page, [this](bool ok) {
        if (LoadFinished)
            LoadFinished(ok);
    });
    if (options.withExec) {
        m_external = new PageExternal(m_page, this);
        m_channel = new QWebChannel(m_page);
        m_channel->registerObject(QStringLiteral("external"), m_external);
        m_page->setWebChannel(m_channel);
        QWebEngineScript script;
        script.setName(QStringLiteral("external"));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(webChannelScript() + QString::fromUtf8(kExternalBootstrap));
        m_page->scripts().insert(script);
    }
}

WebEnginePage::~WebEnginePage()
{
    // The view (with its page, channel and external object) belongs to the owner widget; it
    // goes now so that no late Exec reaches a control that is being destroyed.
    delete m_view.data();
}

QWidget *WebEnginePage::View()
{
    return m_view;
}

void WebEnginePage::Navigate(const QUrl &address, bool own)
{
    if (!m_page)
        return;
    if (m_reach)
        m_reach->reach = PageReach(address.isLocalFile() ? QFileInfo(address.toLocalFile()).absolutePath()
                                                         : QString(),
                                   m_reachServer);
    m_page->ExpectNavigation(own);
    m_page->load(address);
}

QString WebEnginePage::CallFunction(const QString &name, const QString &argument, bool wantResult)
{
    if (!m_page)
        return QString();
    const QByteArray args = QJsonDocument(QJsonArray{name, argument}).toJson(QJsonDocument::Compact);
    const QString code = QString::fromUtf8(kCallFunction).arg(QString::fromUtf8(args));
    if (!wantResult) {
        m_page->runJavaScript(code);
        return QString();
    }
    // The caller reads the answer at once, so the call waits for the page (at most a few
    // seconds); the page's own events go on meanwhile.
    struct Answer {
        bool done = false;
        QString text;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    m_page->runJavaScript(code, [answer, waiting](const QVariant &result) {
        answer->done = true;
        answer->text = result.isNull() ? QString() : result.toString();
        if (waiting)
            waiting->quit();
    });
    if (!answer->done) {
        QTimer::singleShot(kPageCallWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answer->text;
}

std::unique_ptr<HostedPage> CreateWebEnginePage(QWidget *owner, const HostedPageOptions &options)
{
    return std::make_unique<WebEnginePage>(owner, options);
}

void PrepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
