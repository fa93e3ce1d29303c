#pragma once
// The transaction frame of the administration handlers (SaveTransaction around a handler's
// steps): one transaction on the service's first connection. Status 1 after the steps commits;
// anything else rolls back and the reply carries the last database error text.
#include <functional>

class CDbConnection;
class CGetData;

// steps sets reply.Status to 1 when they succeed; beforeCommit runs only then. A transaction that
// does not begin, or a commit that fails, answers Status 0 with the connection's error text.
void RunEditTransaction(CDbConnection &db, CGetData &reply, const std::function<void()> &steps,
                        const std::function<void()> &beforeCommit = {});
