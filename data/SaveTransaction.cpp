#include "data/SaveTransaction.h"

#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "shell/core/Session.h"

namespace {

enum class Step { Begin, Commit, Rollback };

// Runs one transaction step on the connection; the error goes into the wrapper's error text.
bool runStep(CDbConnection &connection, Step step)
{
    const auto ado = connection.GetConnection();
    try {
        if (!ado || !ado->isOpen())
            throw ado ? ado->closedError()
                      : adodb::DbError(adodb::kE_POINTER, QStringLiteral("ADODB.Connection"),
                                       adodb::HResultMessage(adodb::kE_POINTER));
        switch (step) {
        case Step::Begin: ado->beginTrans(); break;
        case Step::Commit: ado->commitTrans(); break;
        case Step::Rollback: ado->rollbackTrans(); break;
        }
        return true;
    } catch (const adodb::DbError &error) {
        connection.ReportComError(error);
        return false;
    }
}

} // namespace

SaveTransaction::SaveTransaction(CLocalDataService &service)
    : m_service(service), m_lock(&service.Mutex())
{
}

SaveTransaction::~SaveTransaction()
{
    if (m_open)
        runStep(m_service.Connection(), Step::Rollback);
}

bool SaveTransaction::Begin(CGetData &reply)
{
    m_open = runStep(m_service.Connection(), Step::Begin);
    if (!m_open) {
        reply.Status = 0;
        reply.Message = m_service.Connection().GetLastError();
    }
    return m_open;
}

void SaveTransaction::Finish(CGetData &reply)
{
    if (!m_open)
        return;
    m_open = false;
    CDbConnection &connection = m_service.Connection();
    if (reply.Status == 1) {
        if (runStep(connection, Step::Commit)) {
            m_files.Commit();
            return;
        }
        reply.Status = 0;
        reply.Message = connection.GetLastError();
        m_files.Rollback();
        return;
    }
    runStep(connection, Step::Rollback);
    reply.Message = g_strLastDbError;
    m_files.Rollback();
}
