#pragma once
// The one transaction helper of the data service's writing requests: a transaction on the
// service's first connection under the service's mutex (record saves, list saves, cascade
// delete), or on a given connection without taking that lock itself (row import, design and
// rights edits, the outbox: the request around them holds it), with the attached-file changes
// that go with it. Status 1 commits, anything else rolls
// back; a transaction that cannot begin, and a refused commit, answer Status 0 with the
// database's message, never success.
#include "data/AttachmentChanges.h"

#include "data/ConnectionLock.h"

#include <mutex>

class CDbConnection;
class CGetData;
class CLocalDataService;

// The refusal of a save or delete whose record is no longer there as its key names it.
inline QString RecordGoneText()
{
    return QStringLiteral("记录已不存在或已被他人修改");
}

class SaveTransaction {
public:
    // On the first connection; takes the service's mutex (no time limit) until the object goes.
    // Its saves may take the service's waiting uploads.
    explicit SaveTransaction(CLocalDataService &service);
    // On the connection, without the service's lock; its saves take no uploads.
    explicit SaveTransaction(CDbConnection &connection);
    // Rolls back a transaction that is still open.
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction &) = delete;
    SaveTransaction &operator=(const SaveTransaction &) = delete;

    // Begins the transaction. False (Status 0, Message = the error text) when it cannot.
    bool Begin(CGetData &reply);
    // Commits when reply.Status is 1, else rolls back and, unless the steps left a message of
    // their own, sets Message to the last database error text. A refused commit turns the reply
    // into Status 0 with its error text. The file changes are committed only with the
    // transaction; a stored file the save no longer names goes only when no row names it. True
    // when the transaction committed.
    bool Finish(CGetData &reply);

    AttachmentChanges &Files() { return m_files; }

private:
    CDbConnection &m_connection;
    std::unique_lock<ConnectionLock> m_lock;
    AttachmentChanges m_files;
    bool m_open = false;
};
