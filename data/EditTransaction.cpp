/*
 * Runs a handler's steps in one transaction, with beforeCommit still inside it, so that its writes
 * commit or roll back with theirs.
 */
#include "data/EditTransaction.h"

#include "data/CGetData.h"
#include "data/SaveTransaction.h"

void RunEditTransaction(CDbConnection &db, CGetData &reply, const std::function<void()> &steps,
                        const std::function<void()> &beforeCommit)
{
    SaveTransaction transaction(db);
    if (!transaction.Begin(reply))
        return;
    steps();
    if (reply.Status == 1 && beforeCommit)
        beforeCommit();
    transaction.Finish(reply);
}
