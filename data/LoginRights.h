#pragma once
// The rights the logins of the client's sessions brought, so that a login the request path makes
// again (after the server ended the session or started again) can tell whether the user's
// rights changed: a request prepared under the old rights is then not sent again in the new
// session, and the main window takes the new ones.
#include <QHash>
#include <QString>

#include <mutex>

class CGetData;

class LoginRights {
public:
    // Records the rights of the login reply of the session token; true when they differ from
    // those of the login before (none before: false).
    bool Take(int token, const CGetData &loginReply);
    // Whether a login since the one of token brought other rights than that one (a token of no
    // recorded login: false).
    bool ChangedSince(int token) const;

    // What of a login reply counts as the user's rights: the rights tree and the session values
    // that decide what he may do.
    static QString RightsText(const CGetData &loginReply);

private:
    mutable std::mutex m_lock;
    QString m_current;
    int m_version = 0;
    // The version of the rights each recorded login had.
    QHash<int, int> m_versionOf;
};
