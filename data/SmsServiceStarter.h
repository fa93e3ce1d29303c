#pragma once
// Starts the modem service program lumo-sms for a program folder when no lumo-sms serves that
// folder: the one start road of the data service's sends and of the text-message centre. A
// client's copy runs on by itself; a server's copies are its children and end with it.
#include "platform/ChildProcess.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// How the starter tests for and starts the program; an empty member is the default: a lumo-sms
// holding the folder's lock (SmsServiceOf), a clean start of the program (StartChildProcess) and
// the folder of the running executable (the programs lie side by side, whatever program folder a
// server serves). Tests put their own in, so that no stray process is left behind.
struct SmsServerControl {
    std::function<bool(const QString &home)> isRunning;
    std::function<bool(const QString &program, const QStringList &arguments)> start;
    QString programFolder;
};

class SmsServiceStarter {
public:
    explicit SmsServiceStarter(platform::ChildLifetime lifetime = platform::ChildLifetime::Detached);
    // An owned copy ends with the starter (as StopStarted); a detached one runs on.
    ~SmsServiceStarter();
    SmsServiceStarter(const SmsServiceStarter &) = delete;
    SmsServiceStarter &operator=(const SmsServiceStarter &) = delete;

    void SetControl(const SmsServerControl &control);

    // Starts the program with "--home" and the folder, whose outbox it then serves, unless a
    // lumo-sms serves the folder or the copy started here still runs; false when none runs and
    // the file is missing or does not start, with the reason in *error. Requests of several
    // threads start it once. After BeginStop nothing is started: queued messages wait in the
    // outbox for the next start.
    bool EnsureRunning(const QString &home, QString *error = nullptr);
    // Starts no more copies and asks the owned copies started here to end (SIGTERM): each
    // finishes the message in hand.
    void BeginStop();
    // Waits until the deadline for the owned copies started here to end, then kills them.
    void FinishStop(std::chrono::steady_clock::time_point deadline);
    // BeginStop and FinishStop with a short wait.
    void StopStarted();

    // The process id of the copy started here for the folder while it runs, else 0.
    qint64 StartedProcess(const QString &home);

private:
    // Whether the copy started here for the folder still runs; an ended one is forgotten.
    // Called with m_lock held.
    bool startedCopyRuns(const QString &home);

    const platform::ChildLifetime m_lifetime;
    QMutex m_lock;
    SmsServerControl m_control;
    QHash<QString, qint64> m_started; // by program folder
    bool m_stopping = false;
};
