#include "shell/CClientApp.h"

#include "admin/core/SystemDatabase.h"
#include "data/AttachmentFiles.h"
#include "data/CDataGateway.h"
#include "data/ConnectUdl.h"
#include "data/PendingUploads.h"
#include "data/RequestPath.h"
#include "platform/ErrorSink.h"
#include "platform/InterfaceThread.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "shell/DatabaseBackup.h"
#include "shell/FrameParts.h"
#include "shell/RestoreSideDatabases.h"
#include "shell/RequestRoad.h"
#include "shell/StartupConnection.h"
#include "foundation/NumberText.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/StartupText.h"
#include "foundation/SystemUtils.h"

#include <QFileInfo>

namespace {

// Uploads left in Temporary go at start once they are this old: another client started from the
// same folder may still wait for younger ones.
constexpr std::chrono::hours kLeftUploadAge{24};

} // namespace

CClientApp::CClientApp() = default;

CClientApp::~CClientApp() = default;

QString CClientApp::MainCaption()
{
    return g_strMainCaption + QStringLiteral("V") + FormatDecimal(kSoftVersion, 1);
}

bool CClientApp::EnsureDefaultDatabase()
{
    // Only a program folder without connect.udl is a first start: a file that exists but cannot
    // be read is left to the connection search, never replaced here.
    if (QFileInfo::exists(ConnectUdlPath())
        || CountFiles(ProgramPath(QStringLiteral("\\SQL")), kDatabaseDumpExtension) > 0)
        return true;
    // A network client's database is its local copy of the server's modules and panels.
    const QString name = g_nNetSign == 1 ? CDataGateway::kCacheFile : kDefaultDatabaseFile;
    const QString file = ProgramPath(u'\\' + name);
    if (!QFileInfo::exists(file) && !CreateAccessDatabase(file))
        return false;
    return WriteConnectUdl(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + name);
}

void CClientApp::InstallErrorSink()
{
    // Errors of code without a window (a damaged design, a damaged attachment) reach the user
    // in a box on the interface thread, whichever thread reports them. One reported inside
    // database work (a design decoded under the connection's lock) is shown once the interface
    // thread is free again, so that no box waits under the lock.
    SetErrorSink([](const QString &text) {
        platform::ReportOnInterfaceThread(
            [text] { MainWindowMessageBox(text, res::AFX_IDS_APP_TITLE, platform::MB_OK | platform::MB_ICONERROR); },
            /*opensEventLoop=*/true);
    });
}

bool CClientApp::InitInstance()
{
    InstallErrorSink();
    LoadBaseSettings();
    // What an earlier run left unfinished: a backup being written, uploads no save took.
    RemoveUnfinishedBackups();
    RemoveLeftoverUploads(ProgramFolderFile(QStringLiteral("Temporary"), QString()), kLeftUploadAge);
    EnsureDefaultDatabase();
    // Databases a killed restore left on the server of the stored connection; a server that does
    // not answer yet is tried again once the program is connected.
    RemoveUnfinishedRestores(ReadConnectUdl(), /*tellUnreachable=*/false);
    InstallRequestRoad();
    m_pFrame = std::make_unique<CMainFrame>();
    m_pFrame->DataGateway().SetReplyWaitMs(ReadReplyWaitSeconds() * 1000);
    m_pFrame->DataGateway().SetWaiter(&m_replyWaiter);
    // One request road: every request of the program reaches the frame's data service.
    SetRequestGateway(&m_pFrame->DataGateway());
    startupTextTargets().mainWindow = m_pFrame.get();

    // The navigation view's first update runs the login; it then posts itself the start message,
    // on which the module tree and the frame's start step follow once the loop turns.
    const FrameParts &parts = InstalledFrameParts();
    if (!parts.initialUpdate || !parts.initialUpdate(m_pFrame->TabbedClient()->NavigationView())) {
        ExitInstance();
        return false;
    }
    g_hMainWnd = m_pFrame.get();

    m_pFrame->setWindowTitle(MainCaption());
    m_pFrame->showMaximized();
    return true;
}

int CClientApp::ExitInstance()
{
    // The requests still under way (the logout among them) get a bounded time; then every
    // worker is joined before the frame and its gateway go.
    FinishRequestThreads(kExitWaitMs);
    m_pFrame.reset();
    SetErrorSink({});
    return 0;
}
