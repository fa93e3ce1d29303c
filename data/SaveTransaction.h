#pragma once
// The transaction of one writing request on the service's first connection, under the service's
// mutex, with the attached-file changes that go with it. Failures to begin, commit or roll back
// are reported in the reply (Status 0, Message = the connection's error text), never dropped.
#include "data/AttachmentChanges.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

class CGetData;
class CLocalDataService;

class SaveTransaction {
public:
    // Takes the service's mutex (no time limit); released when the object goes.
    explicit SaveTransaction(CLocalDataService &service);
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction &) = delete;
    SaveTransaction &operator=(const SaveTransaction &) = delete;

    // Begins the transaction. False (Status 0, Message = the error text) when it cannot.
    bool Begin(CGetData &reply);
    // Commits when reply.Status is 1, else rolls back and sets Message to the last database
    // error text. A refused commit or rollback turns the reply into Status 0 with its error text.
    // The file changes are committed only with the transaction.
    void Finish(CGetData &reply);

    AttachmentChanges &Files() { return m_files; }

private:
    CLocalDataService &m_service;
    QMutexLocker<QRecursiveMutex> m_lock;
    AttachmentChanges m_files;
    bool m_open = false;
};
