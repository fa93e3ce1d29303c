#include "reminders/core/ReminderEngine.h"

#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CSendData.h"
#include "data/NoDesignRightAccess.h"
#include "data/RequestCode.h"
#include "data/SessionContext.h"
#include "data/StatementLiteral.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"
#include "reminders/core/ParameterDocument.h"
#include "reminders/core/ReminderClock.h"

#include <QXmlStreamWriter>

#include <climits>
#include <cmath>

namespace {

// The text after the first "?" up to the parenthesis that closes the first "(" after it.
QString firstFunctionCall(const QString &condition)
{
    const qsizetype mark = condition.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return QString();
    const qsizetype open = condition.indexOf(QLatin1Char('('), mark + 1);
    if (open < 0)
        return QString();
    int depth = 0;
    for (qsizetype i = open; i < condition.size(); ++i) {
        if (condition[i] == u'(')
            ++depth;
        else if (condition[i] == u')' && --depth == 0)
            return condition.mid(mark + 1, i - mark);
    }
    return QString();
}

// The first column of the first record of a delivery condition's call (as text; empty without a
// record), the built-ins in the call bound as values. False when the statement is refused or does
// not open.
bool answerCall(CDbConnection &connection, const QString &call, const QList<QPair<QString, QString>> &builtIns,
                QString *answer)
{
    const QString sql = call.toLower().contains(QLatin1String("select"))
        ? call
        : QStringLiteral("Select ") + call;
    QString refusal;
    const BoundScript statement = BindScript(sql, {{}, {}, builtIns}, connection, nullptr, &refusal);
    CADORecordset records(&connection);
    if (!refusal.isEmpty() || !records.OpenDesigned(statement))
        return false;
    answer->clear();
    if (!records.IsEOF())
        records.GetFieldStringAt(0, *answer);
    return true;
}

QDateTime wholeSeconds(const QDateTime &time)
{
    return time.addMSecs(-time.time().msec());
}

} // namespace

QString EvaluateFilterFunction(CDbConnection &connection, const QString &condition,
                               const QList<QPair<QString, QString>> &builtIns)
{
    const QString call = firstFunctionCall(condition);
    QString answer;
    if (call.isEmpty() || !answerCall(connection, call, builtIns, &answer))
        return condition;
    QString out = condition;
    out.replace(QLatin1Char('?') + call, answer);
    return out;
}

QString FillDeliveryCondition(CDbConnection &connection, const QString &postFilter, const QString &userName,
                              const QString &groupName)
{
    const QList<QPair<QString, QString>> names = {{QStringLiteral("UserName()"), userName},
                                                  {QStringLiteral("GroupName()"), groupName}};
    if (!postFilter.contains(QLatin1Char('?')))
        return FillReferences(postFilter, {{}, {}, names}, ParamLiteral::Sql);
    const QString call = firstFunctionCall(postFilter);
    QString answer;
    if (call.isEmpty() || !answerCall(connection, call, names, &answer))
        return QString();
    // A mark that none of the texts holds stands for the call; the answer goes in for it as the
    // names do, in the same pass, so that none of them is read again.
    QString mark(QChar(0xE000));
    while (postFilter.contains(mark) || userName.contains(mark) || groupName.contains(mark))
        mark += QChar(0xE000);
    QString marked = postFilter;
    marked.replace(QLatin1Char('?') + call, mark);
    if (marked.contains(QLatin1Char('?')))
        return QString();
    return FillReferences(marked, {{}, {}, names + QList<QPair<QString, QString>>{{mark, answer}}},
                          ParamLiteral::Sql);
}

ReferenceSources StoredParameterSources(const QString &parameterDocument)
{
    NamedValues values;
    for (const auto &[name, value] : ReadParameterDocument(parameterDocument))
        values.insert(name, value);
    return {values.lookup(), {}, {}};
}

BoundScript BindStoredParameters(const QString &sqlText, const QString &parameterDocument, adodb::Engine engine,
                                 QStringList *unfilled, QString *refusal)
{
    return BindScript(sqlText, StoredParameterSources(parameterDocument), engine, unfilled, refusal);
}

ReminderEngine::ReminderEngine(SharedConnection connection, ReminderClock &clock,
                               ReminderEngineHost &host, bool network)
    : m_connection(connection), m_clock(clock), m_host(host), m_network(network),
      m_timers(clock.MakeTimers([this](int id) { RunTransaction(id); }))
{
}

ReminderEngine::~ReminderEngine()
{
    StopAll();
}

QDateTime ReminderEngine::now() const
{
    return wholeSeconds(m_clock.Now());
}

bool ReminderEngine::isDue(const ArmedTransaction &transaction, const QDateTime &now)
{
    return transaction.StartTime.isValid() && transaction.StartTime <= now;
}

qint64 ReminderEngine::delaySeconds(const QDateTime &startTime, const QDateTime &now)
{
    const double seconds = double(now.msecsTo(startTime)) / 1000.0;
    return std::max<qint64>(std::llround(seconds), 0);
}

void ReminderEngine::setTimer(ArmedTransaction &transaction, qint64 seconds)
{
    transaction.TimerSeconds = seconds;
    if (!m_network)
        m_timers->SetTimer(transaction.AutoID, seconds * 1000);
}

ArmedTransaction *ReminderEngine::find(int autoId)
{
    for (ArmedTransaction &transaction : m_armed)
        if (transaction.AutoID == autoId)
            return &transaction;
    return nullptr;
}

const ArmedTransaction *ReminderEngine::Find(int autoId) const
{
    for (const ArmedTransaction &transaction : m_armed)
        if (transaction.AutoID == autoId)
            return &transaction;
    return nullptr;
}

bool ReminderEngine::IsTimerRunning(int autoId) const
{
    return m_timers->IsRunning(autoId);
}

bool ReminderEngine::Arm(const AutoRuntime &row)
{
    if (row.RunCircle <= 0 || row.RunCircle > INT_MAX / 60)
        return false;
    ArmedTransaction transaction;
    static_cast<AutoRuntime &>(transaction) = row;
    transaction.PeriodSeconds = transaction.TimerSeconds = qint64(row.RunCircle) * 60;
    // A reference without a stored value leaves the transaction unarmed; the stored values go to
    // the engine beside the query, so what they hold ("?" included) is never SQL nor a reference.
    QStringList unfilled;
    QString refusal;
    transaction.Query = BindStoredParameters(transaction.SQLText, transaction.Parameter,
                                             m_connection.Use()->GetEngine(), &unfilled, &refusal);
    if (!refusal.isEmpty())
        m_host.Note(refusal);
    if (!unfilled.isEmpty() || !refusal.isEmpty())
        return false;
    const QDateTime current = now();
    if (!transaction.StartTime.isValid()) {
        // An empty start runs now; an unreadable one is taken as empty, and the write-back of
        // the run repairs the row.
        if (transaction.StartTimeUnreadable)
            m_host.Note(QStringLiteral("自动事务%1的时间起点无法识别,按当前时间执行")
                            .arg(transaction.AutoID));
        transaction.StartTime = current;
    }
    transaction.StartTime = wholeSeconds(transaction.StartTime);
    ++m_running;
    if (isDue(transaction, current)) {
        transaction.TimerSeconds = 0;
        m_armed.append(transaction);
        RunTransaction(transaction.AutoID);
    } else {
        m_armed.append(transaction);
        setTimer(m_armed.last(), delaySeconds(transaction.StartTime, current));
    }
    return true;
}

void ReminderEngine::ScheduleFirstRuns()
{
    if (m_network)
        return;
    for (int i = 0; i < m_armed.size(); ++i) {
        const QDateTime current = now();
        ArmedTransaction &transaction = m_armed[i];
        if (isDue(transaction, current)) {
            transaction.TimerSeconds = 0;
            RunTransaction(transaction.AutoID);
        } else {
            setTimer(transaction, delaySeconds(transaction.StartTime, current));
        }
    }
}

void ReminderEngine::RunTransaction(int autoId)
{
    if (m_network)
        return;
    ArmedTransaction *transaction = find(autoId);
    if (!transaction)
        return;
    const QDateTime current = now();
    if (!isDue(*transaction, current)) {
        // A timer that fired early waits for the rest of the time, not for another period.
        if (m_timers->IsRunning(autoId))
            setTimer(*transaction, std::max<qint64>(delaySeconds(transaction->StartTime, current), 1));
        return;
    }
    // The timer fired inside another piece of work of this thread (in a nested event loop of
    // it), whose query and transaction the run would join, or while another thread keeps the
    // connection (a compaction, a restore's write, a long report query), which the interface
    // thread waits for a moment at most: the run skips its turn and tries again a second later,
    // the transaction staying due meanwhile.
    std::optional<ConnectionUse> use;
    if (!m_connection.BusyOnThisThread())
        use = m_connection.TryUse(kBusyWaitMs);
    if (!use) {
        setTimer(*transaction, kBusyRetrySeconds);
        return;
    }
    Delivery delivery;
    QString failure;
    {
        const ConnectionUse db = std::move(*use);
        use.reset();
        // The query and the delivery condition's statement run under the refusals the user's own
        // requests get: a designer's statement cannot do for the user what he may not do.
        const ConnectionRestriction refusals(*db->GetConnection(), SessionRestriction(CurrentSession()));
        CADORecordset records(&*db);
        const bool opened = records.OpenDesigned(transaction->Query);
        if (!opened)
            failure = QStringLiteral("提醒条件无法执行,提醒未显示:%1 (%2)")
                          .arg(transaction->SQLText, db->GetLastError());
        if (opened && transaction->TransactionType == AUTO_PROMPT)
            delivery = deliver(*transaction, records, *db);
    }
    // What the run shows is shown once the connection is free. A query that failed or was refused
    // (a table that is not there) or a delivery condition that cannot be evaluated shows nothing:
    // the program's log, the debug window and the manager's row say why.
    if (failure.isEmpty())
        failure = delivery.failure;
    if (!failure.isEmpty()) {
        qWarning("自动事务%d: %s", autoId, qPrintable(failure));
        m_host.Note(failure);
        m_host.MarkRowFailed(autoId, failure);
    }
    if (delivery.clear)
        m_host.ClearRowMark(autoId);
    if (delivery.due)
        m_host.MarkRowDue(autoId);
    if (delivery.send)
        m_host.SendTip(autoId, delivery.tip);

    // Re-arming: the first StartTime + k periods after now.
    transaction = find(autoId);
    if (!transaction)
        return;
    const qint64 period = std::max<qint64>(transaction->PeriodSeconds, 1);
    const qint64 behind = transaction->StartTime.secsTo(current);
    if (behind >= 0)
        transaction->StartTime = transaction->StartTime.addSecs((behind / period + 1) * period);
    if (transaction->TimerSeconds != transaction->PeriodSeconds || !m_timers->IsRunning(autoId))
        setTimer(*transaction, delaySeconds(transaction->StartTime, current));

    CSendData request;
    request.Command = REQ_EDIT_AUTO;
    request.Param = 2;
    request.KeyValue = QString::number(autoId);
    request.Contents = WriteKeyItems(
        QStringLiteral("Contents"),
        {{QStringLiteral("StartTime"), transaction->StartTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    m_host.PostWriteBack(request);
}

ReminderEngine::Delivery ReminderEngine::deliver(const ArmedTransaction &transaction,
                                                 CADORecordset &records, CDbConnection &db)
{
    Delivery delivery;
    if (records.IsEOF() && records.GetRecordCount() <= 0) {
        delivery.clear = true;
        return delivery;
    }
    if (!transaction.PostFilter.isEmpty()) {
        // The condition is what keeps others' rows from this user: one that cannot be evaluated
        // (a function that fails or is refused, a column the rows lack) shows nothing.
        const QString condition = FillDeliveryCondition(db, transaction.PostFilter, g_strUserName,
                                                        g_strGroupName);
        if (condition.isEmpty() || !records.SetFilter(condition)) {
            const QString reason = condition.isEmpty() ? QStringLiteral("条件中的函数没有结果")
                                                       : records.GetLastError();
            delivery.failure = QStringLiteral("提醒条件无法执行,提醒未显示:%1 (%2)")
                                   .arg(transaction.PostFilter, reason);
            return delivery;
        }
        if (records.GetRecordCount() <= 0)
            return delivery;
    }
    delivery.due = true;
    QString tip = transaction.TransactionTip;
    if (tip.contains(QLatin1String("Count()"))) {
        int count = records.GetRecordCount();
        int field = 0;
        if (count == 1 && records.FieldExists(QStringLiteral("Count"))
            && records.GetFieldInt(QStringLiteral("Count"), field))
            count = field;
        if (count < 1)
            return delivery;
        tip.replace(QLatin1String("Count()"), QString::number(count));
    } else if (tip.contains(QLatin1Char('?'))) {
        // One pass over the designer's tip: a field value that holds "?name" stays as read.
        bool empty = false;
        const ReferenceLookup fields = [&](const QString &name) -> std::optional<QString> {
            QString value;
            if (name == QLatin1String("Count")) {
                int count = 0;
                records.GetFieldInt(name, count);
                if (count < 1)
                    empty = true;
                return QString::number(count);
            }
            records.GetFieldString(name, value);
            return value;
        };
        tip = FillReferences(tip, {fields, {}, {}}, ParamLiteral::AsWritten);
        if (empty || tip.isEmpty())
            return delivery;
    }
    delivery.send = true;
    delivery.tip = tip;
    return delivery;
}

bool ReminderEngine::Suspend(int autoId)
{
    if (m_network || !m_timers->KillTimer(autoId))
        return false;
    --m_running;
    return true;
}

bool ReminderEngine::Resume(int autoId)
{
    if (m_network)
        return false;
    ArmedTransaction *transaction = find(autoId);
    if (!transaction)
        return false;
    const bool wasRunning = m_timers->IsRunning(autoId);
    if (!wasRunning)
        ++m_running;
    const QDateTime current = now();
    if (isDue(*transaction, current)) {
        transaction->TimerSeconds = 0;
        RunTransaction(autoId);
    } else {
        setTimer(*transaction, delaySeconds(transaction->StartTime, current));
    }
    return !wasRunning;
}

void ReminderEngine::StopAll()
{
    if (!m_network)
        m_timers->KillAll();
    m_armed.clear();
    m_running = 0;
}

QString ReminderEngine::GetRunCode(int autoId) const
{
    const ArmedTransaction *transaction = Find(autoId);
    return transaction ? transaction->RunCode : QString();
}

QString ReminderEngine::GetParameterItems(int autoId) const
{
    const ArmedTransaction *transaction = Find(autoId);
    if (!transaction || transaction->Parameter.isEmpty())
        return QString();
    const ParameterValues values = ReadParameterDocument(transaction->Parameter);
    if (values.isEmpty())
        return QString();
    return WriteKeyItems(QStringLiteral("Contents"), values);
}
