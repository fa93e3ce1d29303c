#pragma once
// The application server's side of one request: checks the session token and the design right,
// answers the session codes (login, re-login, keep-alive, logout) and the file transfers itself,
// and runs everything else in the in-process data service with the session of the request's
// token.
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "server/core/SessionTable.h"

#include <QMutex>
#include <QString>

#include <chrono>
#include <memory>

class RequestDispatcher {
public:
    RequestDispatcher(const QString &home, std::chrono::seconds sessionIdleTime, qint64 maxFileBytes);

    // Opens the database the service works on; false with the error text.
    bool OpenDatabase(const QString &connectionString, QString *error);
    // Answers one request; *userName receives the user it was served for (for the log).
    std::unique_ptr<CGetData> Dispatch(CSendData &request, QString *userName);

    SessionTable &Sessions() { return m_sessions; }

private:
    std::unique_ptr<CGetData> login(CSendData &request, QString *userName);
    std::unique_ptr<CGetData> execute(CSendData &request, const SessionContext &session);

    QString m_home;
    qint64 m_maxFileBytes;
    SessionTable m_sessions;
    // The service has one database connection and reports errors through a program-wide text,
    // so one request runs in it at a time.
    QMutex m_serviceLock;
    CLocalDataService m_service;
};

// A reply of the date of today with the status and message.
std::unique_ptr<CGetData> MakeServerReply(int status, const QString &message = {});
