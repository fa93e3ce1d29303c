#pragma once
// Small helpers of the administration and text-message handler suites: statements, rows as
// texts, requests and key/value documents.
#include "data/CSendData.h"
#include "tests/data/service/ServiceDb.h"
#include "tests/data/service/ServiceTestText.h"

namespace handlers {

using servicetest::contents;
using servicetest::exec;

// The rows of a query as "a|b|c" texts (numbers with 0 decimals, yes/no as -1 and 0).
inline QStringList rows(CDbConnection &db, const QString &sql)
{
    return servicetest::rows(db, sql, 0);
}

inline QString scalar(CDbConnection &db, const QString &sql)
{
    const QStringList all = rows(db, sql);
    return all.isEmpty() ? QString() : all.first();
}

inline std::unique_ptr<CGetData> run(CLocalDataService *svc, CSendData &request)
{
    return svc->ExecuteRequest(&request, SessionContext());
}

inline CSendData request(int command)
{
    CSendData out;
    out.Command = command;
    return out;
}

} // namespace handlers
