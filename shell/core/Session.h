#pragma once
// Program-wide texts and numbers of the session. They are written on the GUI thread during start-up
// and login and read everywhere afterwards; request threads read the user name and digest.
#include <QPointer>
#include <QString>

class QObject;

extern QString g_strMainCaption;
extern QString g_strProgramDir;
extern QString g_strServer;
extern QString g_strSecondServer;
extern QString g_strServerAddress;
extern QString g_strUserName;
extern QString g_strUserLevel;
extern QString g_strParentLevel;
extern QString g_strGroupName;
extern QString g_strPasswordDigest;
// The text of the last captured database error. Each thread has its own, so that a request that
// a server worker runs reports only its own errors; the data service clears it per request.
extern thread_local QString g_strLastDbError;

extern int g_nNetSign;
extern int g_nPort;
extern int g_nSoftPrecision;
extern int g_nMayDesign;
extern int g_nDbKind;
extern int g_nIsLevel;
extern int g_nSessionToken;
extern int g_bDebugMessages;
// Owner of the shared message box (ShowMessage): the main frame after login.
extern QPointer<QObject> g_hMainWnd;

// Program version, shown in the caption, the about box and the login window.
inline constexpr double kSoftVersion = 1.0;

// g_strProgramDir followed by a "\Res\x"-style path, in the local form.
QString ProgramPath(const QString &windowsPath);
