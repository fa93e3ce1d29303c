#pragma once
// Replies the in-process data service gives again. A window reads its stored design at every
// open, and the design changes only when a designer saves it: while the database says that
// nothing changed (the connection's change stamp is the same), the reply read before is the
// reply. Only requests marked CSendData::ReusesReply are kept, and each only for
// the same statement, the same form of reply and the same restriction of the session.
#include "data/CGetData.h"

#include <QHash>
#include <QString>

#include <memory>

class CSendData;
namespace adodb {
struct AccessPolicy;
}

class ReusedReplies
{
public:
    // What a request's reply depends on besides the database: its statement as it runs and the
    // request's fields that shape the reply.
    static QString KeyOf(const CSendData &request, const QString &statement);

    // The reply kept for the key under the policy and stamp; null when none is.
    std::shared_ptr<const CGetData> Find(const QString &key, const adodb::AccessPolicy *policy,
                                   const QString &stamp) const;
    void Keep(const QString &key, std::shared_ptr<const adodb::AccessPolicy> policy,
              const QString &stamp, const CGetData &reply);

private:
    struct Entry {
        // Held, so that no other policy can later stand at its address.
        std::shared_ptr<const adodb::AccessPolicy> policy;
        QString stamp;
        std::shared_ptr<const CGetData> reply;
        qint64 bytes = 0;
    };
    QHash<QString, Entry> m_entries;
    qint64 m_bytes = 0; // of the kept replies
};
