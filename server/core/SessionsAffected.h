#pragma once
// The sessions that a request changing users, departments or rights ends, so that nobody goes on
// working with rights that no longer hold: the sessions of a user that is deleted, renamed or
// moved or whose password is set; of a department whose module rights or design right change;
// of a deleted department and the departments below it; every session on a rights reset. The
// session that made the change goes on (an administrator editing his own department).
#include <QString>
#include <QStringList>

class CDbConnection;
class CSendData;
struct SessionContext;

struct AffectedSessions {
    bool all = false;
    QStringList userNames;
    QStringList departments;  // exact department codes
    QString departmentPrefix; // every department whose code begins with it
    // With departments: a session whose design right already has this value (0 or 1) goes on.
    int unlessMayDesign = -1;

    bool Matches(const SessionContext &session) const;
};

// Whether the request code changes who may do what.
bool ChangesRights(int code);
// Whose sessions the request ends when it succeeds, read before it runs (the rows it names by
// their keys may be gone afterwards). db is a connection with full rights.
AffectedSessions SessionsAffectedBy(CDbConnection &db, const CSendData &request);
