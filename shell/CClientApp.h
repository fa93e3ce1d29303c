#pragma once
// The application object: start-up (settings, the embedded default database on first start, the
// request road, the main frame, the login through the navigation view, the caption).
#include "shell/ClientReplyWaiter.h"

#include <QString>

#include <memory>

class CMainFrame;

class CClientApp {
public:
    CClientApp();
    ~CClientApp();

    // False ends the process before any window is shown (also when the login is cancelled).
    bool InitInstance();
    // Waits up to kExitWaitMs for requests under way, joins every worker, then the frame goes.
    // Closing the main frame in the network setting also waits that long before the logout.
    int ExitInstance();
    static constexpr int kExitWaitMs = 10000;
    // Error texts of the program (ReportError) are shown in a box owned by the main window.
    static void InstallErrorSink();
    CMainFrame *MainFrame() const { return m_pFrame.get(); }

    // g_strMainCaption + "V" + the version with one decimal.
    static QString MainCaption();
    // A fresh program folder (no connect.udl at all, no dump in "SQL") gets a new SQLite system
    // database referenced by connect.udl: "\Lumo.dvi", or in the network setting the client's
    // local copy "\xtgl.dvi". False when it was needed and could not be made.
    static bool EnsureDefaultDatabase();
    static inline const QString kDefaultDatabaseFile = QStringLiteral("Lumo.dvi");

private:
    // How the interface thread waits for the server's replies; outlives the frame's gateway.
    ClientReplyWaiter m_replyWaiter;
    std::unique_ptr<CMainFrame> m_pFrame;
};
