#pragma once
// The engine of the automatic transactions of the logged-in department: arms loaded rows of table
// Auto on the timers of one clock (timer id = AutoID), runs a due transaction's query on the
// program's first connection, decides delivery by its condition, turns its tip into a reminder
// text, moves StartTime past now by whole periods and posts the new StartTime back to table Auto.
// A run whose delivery condition cannot be evaluated shows nothing and tells its host why.
// What a run shows (the manager's list marks, the balloon's tip) goes to its host. In the network
// setting transactions are armed for the list only: nothing runs.
#include "data/SharedConnection.h"
#include "data/StatementLiteral.h"
#include "foundation/AutoRuntime.h"
#include "foundation/SafeLiteral.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CDbConnection;
class CSendData;
class ReminderClock;
class ReminderTimerSet;

// One armed transaction: the row as designed, its query with the stored parameter values beside
// it (Query), its period and the interval its timer was last set with (0 when it ran at once when
// armed).
struct ArmedTransaction : AutoRuntime {
    BoundScript Query;
    qint64 PeriodSeconds = 0;
    qint64 TimerSeconds = 0;
};

class ReminderEngineHost {
public:
    virtual ~ReminderEngineHost() = default;
    // The manager list's marks of a run: due (red) when rows were delivered, cleared when none.
    virtual bool MarkRowDue(int autoId) = 0;
    virtual void ClearRowMark(int autoId) = 0;
    // A run that showed nothing because its query or its delivery condition could not be
    // evaluated: the manager list says why.
    virtual void MarkRowFailed(int autoId, const QString &reason) = 0;
    // A reminder text for the main window (WM_TRANSACTIONTIP, wParam autoId).
    virtual void SendTip(int autoId, const QString &tip) = 0;
    // The StartTime write-back (REQ_EDIT_AUTO); its reply is not awaited.
    virtual void PostWriteBack(CSendData &request) = 0;
    // A note for the debug window.
    virtual void Note(const QString &text) = 0;
};

class ReminderEngine {
public:
    // Each run takes a use of the shared connection.
    ReminderEngine(SharedConnection connection, ReminderClock &clock, ReminderEngineHost &host,
                   bool network);
    ~ReminderEngine();

    // Arms one row (RunCircle above 0): binds its ?name parameters to the values of its parameter
    // document and runs it when due or sets its timer. False when it is not armed (no period, or a
    // parameter without a stored value).
    bool Arm(const AutoRuntime &row);
    // Runs every due armed transaction and sets the timers of the others.
    void ScheduleFirstRuns();
    // One run of a due transaction (a timer, arming, the first runs, resuming). A run that would
    // start inside another piece of work on the connection of its own thread (a timer firing
    // in a nested event loop of that work) waits: it is tried again a second later.
    void RunTransaction(int autoId);
    // Kills the transaction's timer; true when it was running (and the running count fell).
    bool Suspend(int autoId);
    // Runs the transaction when due or sets its timer; true when its timer had not been running
    // (and the running count rose).
    bool Resume(int autoId);
    // Kills every timer and forgets the transactions.
    void StopAll();

    const QList<ArmedTransaction> &Transactions() const { return m_armed; }
    const ArmedTransaction *Find(int autoId) const;
    bool IsTimerRunning(int autoId) const;
    int RunningCount() const { return m_running; }
    bool IsNetwork() const { return m_network; }
    // RunCode of the armed transaction; empty when there is none.
    QString GetRunCode(int autoId) const;
    // The parameter document as a key/value document (root Contents, ITEM KEY=name); empty when
    // the transaction is not armed or has no parameter document.
    QString GetParameterItems(int autoId) const;

private:
    QDateTime now() const;
    static bool isDue(const ArmedTransaction &transaction, const QDateTime &now);
    static qint64 delaySeconds(const QDateTime &startTime, const QDateTime &now);
    // What a prompt transaction's run shows: the manager row cleared (no rows) or marked due,
    // and the tip, when one is sent.
    struct Delivery {
        bool clear = false;
        bool due = false;
        bool send = false;
        QString tip;
        QString failure; // the delivery condition could not be evaluated: nothing is shown
    };
    // A run that finds the connection busy (on its own thread, or kept by another) tries again
    // after this long.
    static constexpr qint64 kBusyRetrySeconds = 1;
    // How long a run waits for the connection another thread holds before it skips its turn.
    static constexpr int kBusyWaitMs = 50;

    void setTimer(ArmedTransaction &transaction, qint64 seconds);
    Delivery deliver(const ArmedTransaction &transaction, class CADORecordset &records,
                     CDbConnection &db);
    ArmedTransaction *find(int autoId);

    SharedConnection m_connection;
    ReminderClock &m_clock;
    ReminderEngineHost &m_host;
    bool m_network;
    std::unique_ptr<ReminderTimerSet> m_timers;
    QList<ArmedTransaction> m_armed;
    int m_running = 0;
};

// The delivery condition of a run as the filter of its record set. The condition's first
// ?function(arguments) call (EvaluateFilterFunction) runs with the "UserName()" and "GroupName()"
// it holds bound as values; elsewhere in the condition each of them, and the call's answer in
// place of the call, becomes a literal of the filter for its place (quotes doubled inside a quoted
// text; where it stands bare a number, or else a quoted text), in one pass: no value is read
// again. Empty (no filter) when the condition keeps a "?" of its own: a call without an answer
// (refused, failed) or a second call; a "?" in a value does not count.
QString FillDeliveryCondition(CDbConnection &connection, const QString &postFilter, const QString &userName,
                              const QString &groupName);
// Replaces the condition's first ?function(arguments) call by the first column of its statement's
// first record, the built-ins in the call bound as values; the condition unchanged when there is
// no call or the statement does not open.
QString EvaluateFilterFunction(CDbConnection &connection, const QString &condition,
                               const QList<QPair<QString, QString>> &builtIns = {});
// Where a stored query's ?name references take their values: the parameter document's (names in
// any case).
ReferenceSources StoredParameterSources(const QString &parameterDocument);
// The query as designed, each ?name reference that the parameter document holds bound to its
// stored value for the engine (BindScript): a value is never SQL. The references without a stored
// value are listed in unfilled; a value that cannot stand where its reference does gives no
// statement and the reason in refusal.
BoundScript BindStoredParameters(const QString &sqlText, const QString &parameterDocument, adodb::Engine engine,
                                 QStringList *unfilled = nullptr, QString *refusal = nullptr);
