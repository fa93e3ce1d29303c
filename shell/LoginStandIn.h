#pragma once
// The smallest login until the login window exists: settles the connection, opens the gateway's
// database and logs the administrator in with the default password, then fills the session values
// and the frame's rights tree, automatic-transaction set, navigation-panel name and last login
// time from the reply, as the login window does.
#include <QString>

class CGetData;
class CMainFrame;

class LoginStandIn {
public:
    // False when no database could be found or opened or the login was refused; the reason is
    // in Failure().
    bool Run(CMainFrame &frame);
    QString Failure() const { return m_strFailure; }

    // Fills the session and the frame from a login reply of status 1.
    static void ApplyLoginReply(CMainFrame &frame, const QString &userName, const QString &digest,
                                const CGetData &reply);

private:
    QString m_strFailure;
};
