#include "data/EditTransaction.h"

#include "data/CDbConnection.h"
#include "data/CGetData.h"
#include "shell/core/Session.h"

void RunEditTransaction(CDbConnection &db, CGetData &reply, const std::function<void()> &steps,
                        const std::function<void()> &beforeCommit)
{
    if (db.BeginTrans() == 0) {
        reply.Status = 0;
        reply.Message = db.GetLastError();
        return;
    }
    steps();
    if (reply.Status == 1) {
        if (beforeCommit)
            beforeCommit();
        // A refused commit ends the transaction as rolled back.
        try {
            db.GetConnection()->commitTrans();
            return;
        } catch (const adodb::DbError &error) {
            db.ReportComError(error);
            reply.Status = 0;
            reply.Message = db.GetLastError();
            return;
        }
    }
    db.RollbackTrans();
    reply.Message = g_strLastDbError;
}
