#pragma once
// Which requests a session may make, and with which rights they run: the application server
// decides so for every client, the stand-alone client for its own session.
#include <QString>

class CDbConnection;
class CLocalDataService;
class CSendData;
struct SessionContext;

// Every code but the user list, the login and the re-login needs a live session token.
bool NeedsSessionToken(int code);
// Whether a request counts against its session's share of the server's threads: the session's
// requests that run in the database (not the keep-alive and the logout, answered at once). The
// server queues those beyond the share; the client sends no more of them at once.
bool CountsAgainstShare(int code);
// How many requests of one session a server with that many threads runs at once: half of them,
// at least one, so that one session never holds every thread.
int SessionShareOf(int threads);
// The login reply's item (in TotalsXml) that tells the client its share.
inline const QString kRequestShareKey = QStringLiteral("REQUESTSHARE");
// The share a client keeps to when the server does not say (a server with its default 8 threads).
inline constexpr int kDefaultRequestShare = 4;
// The administration codes: departments, users and rights, design tables, design slots, data
// clearing, report heights. A password change needs the design right only for another user's
// password; two design-table writes that every user's windows make are let through in a limited
// form (below).
bool NeedsDesignRight(int code);

// REQ_EDIT_AUTO as every user's reminder engine sends it: an update (Param 2) of nothing but
// Parameter and StartTime of a prompt transaction (type 0) that the session's department receives
// (its AutoSet names the transaction, or names none). db is a connection with full rights.
bool IsDepartmentReminderUpdate(CDbConnection &db, const CSendData &request,
                                const SessionContext &session);
// REQ_GET_DESIGN_BY_PATH as a grid sends it when a column is resized: the path reaches a grid,
// whose slot is its column layout, in a window the session's department is granted.
bool IsGridLayoutStore(CLocalDataService &service, const CSendData &request, const SessionContext &session);

// How a request runs.
enum class SessionRoad {
    Full,       // with the database owner's rights
    Restricted, // on a connection the engine restricts (NoDesignRightPolicy)
    Refused,    // not at all: the reply fails with NoDesignRightText()
};

// The road of a request: the user list and the login, which belong to no session, and every
// request of a session with the design right run in full. Without it one's own password (whose
// department becomes the session's), a department's reminder update and a grid's column layout
// (of a window the department is granted) run in full, another user's password and the other
// administration codes are refused, and everything else is restricted. service: a service with full rights on the database.
SessionRoad SessionRoadOf(CLocalDataService &service, CSendData &request,
                          const SessionContext &session);

// The reply text of a request refused for want of the design right.
QString NoDesignRightText();
