#include "data/SaveTransaction.h"

#include "data/CGetData.h"
#include "data/AttachmentReferences.h"
#include "data/CLocalDataService.h"

SaveTransaction::SaveTransaction(CLocalDataService &service)
    : m_connection(service.Connection()), m_lock(service.Mutex()), m_files(&service.Uploads())
{
}

SaveTransaction::SaveTransaction(CDbConnection &connection) : m_connection(connection), m_files(nullptr) {}

SaveTransaction::~SaveTransaction()
{
    if (m_open)
        m_connection.RollbackTrans();
}

bool SaveTransaction::Begin(CGetData &reply)
{
    // A failed save reports its own error, never one left by earlier work on the connection.
    m_connection.ClearLastError();
    m_open = m_connection.BeginTrans() > 0;
    if (!m_open) {
        reply.Status = 0;
        reply.Message = m_connection.GetLastError();
    }
    return m_open;
}

bool SaveTransaction::Finish(CGetData &reply)
{
    if (!m_open)
        return false;
    m_open = false;
    if (reply.Status == 1) {
        if (m_connection.CommitTrans()) {
            m_files.Commit([this](const QString &storedName) { return AnyRowNamesFile(m_connection, storedName); });
            return true;
        }
        reply.Status = 0;
        reply.Message = m_connection.GetLastError();
        m_files.Rollback();
        return false;
    }
    // The failed statement's reason is taken before the rollback: the engine may have ended the
    // transaction itself (SQLite on a full sequence or disk), and the rollback's own failure must
    // not take the reason's place.
    const QString failure = m_connection.GetLastError();
    m_connection.RollbackTrans();
    // A refusal the steps explained keeps its message.
    if (reply.Message.isEmpty())
        reply.Message = failure.isEmpty() ? m_connection.GetLastError() : failure;
    m_files.Rollback();
    return false;
}
