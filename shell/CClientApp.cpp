#include "shell/CClientApp.h"

#include "admin/core/SystemDatabase.h"
#include "data/ConnectUdl.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "shell/LoginStandIn.h"
#include "shell/NavigationViewStandIn.h"
#include "shell/StartupConnection.h"
#include "shell/core/NumberText.h"
#include "shell/core/Session.h"
#include "shell/core/Settings.h"
#include "shell/core/StartupText.h"
#include "shell/core/SystemUtils.h"

#include <QFileInfo>

CClientApp::CClientApp() = default;

CClientApp::~CClientApp() = default;

QString CClientApp::MainCaption()
{
    return g_strMainCaption + QStringLiteral("V") + FormatDecimal(kSoftVersion, 1);
}

bool CClientApp::EnsureDefaultDatabase()
{
    if (!ReadConnectUdl().isEmpty()
        || CountFiles(ProgramPath(QStringLiteral("\\SQL")), kDatabaseDumpExtension) > 0)
        return true;
    const QString file = ProgramPath(QStringLiteral("\\") + kDefaultDatabaseFile);
    if (!QFileInfo::exists(file) && !CreateAccessDatabase(file))
        return false;
    WriteConnectUdl(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + kDefaultDatabaseFile);
    return true;
}

bool CClientApp::InitInstance()
{
    LoadBaseSettings();
    EnsureDefaultDatabase();
    m_pFrame = std::make_unique<CMainFrame>();
    startupTextTargets().mainWindow = m_pFrame.get();

    LoginStandIn login;
    if (!login.Run(*m_pFrame)) {
        qWarning("Lumo: %s", qPrintable(login.Failure()));
        m_pFrame.reset();
        return false;
    }
    if (auto *navigation = qobject_cast<NavigationViewStandIn *>(m_pFrame->TabbedClient()->NavigationView()))
        navigation->LoadBackground();
    g_hMainWnd = m_pFrame.get();
    // The start step runs once the frame is shown and the loop turns.
    QMetaObject::invokeMethod(m_pFrame.get(), &CMainFrame::RunStartStep, Qt::QueuedConnection);

    m_pFrame->setWindowTitle(MainCaption());
    m_pFrame->showMaximized();
    return true;
}

int CClientApp::ExitInstance()
{
    m_pFrame.reset();
    return 0;
}
