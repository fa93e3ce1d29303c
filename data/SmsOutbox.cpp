/*
 * Turns the SMS rules that match a record's change, or a given list of numbers, into rows of the
 * outbox database, and has the SMS service started to work on them. Both routes end in
 * QueueSmsMessages, which opens the outbox, gets the service running and then inserts the rows in
 * one transaction. ServeWaitingOutbox stands apart: it looks into the outbox over a short-lived
 * connection of its own and starts the service only when rows are waiting. Rules are read from the
 * service's main connection, while rows are written through its separate outbox connection.
 */
#include "data/SmsOutbox.h"

#include "data/BoundStatement.h"
#include "data/ContentsParams.h"
#include "data/CLocalDataService.h"
#include "data/SmsServiceStarter.h"
#include "sms/outbox/SmsNumbers.h"
#include "sms/outbox/SmsOutboxFile.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoFilter.h"
#include "foundation/Session.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/ProcessFacts.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The entries must stay in lower case, because SmsRuleMessages looks up tableName.toLower() in
// them. A change to one of these tables yields no rule messages.
const QStringList &smsSystemTables()
{
    static const QStringList tables{
        QStringLiteral("auto"),        QStringLiteral("model"),    QStringLiteral("log"),
        QStringLiteral("navigate"),    QStringLiteral("sqlcal"),   QStringLiteral("system"),
        QStringLiteral("thetrigger"),  QStringLiteral("userfuction"), QStringLiteral("userlist"),
        QStringLiteral("useroption"),  QStringLiteral("msg")};
    return tables;
}

} // namespace

bool EnsureSmsServerRunning(CLocalDataService &service, QString *error)
{
    return service.SmsStarter().EnsureRunning(g_process.ProgramDir, error);
}

// True also covers the cases with nothing to do, a missing file or no rows, and then the service
// is not started. An outbox that cannot be opened or counted is a failure, not an empty one.
bool ServeWaitingOutbox(SmsServiceStarter &starter, const QString &home, QString *error)
{
    const QString path = QDir(home).filePath(QStringLiteral("Assist/SMS/Data.mdb"));
    if (!QFileInfo::exists(path))
        return true;
    try {
        // Local to the try block, so this connection is gone before the service is started below.
        adodb::AdoConnection outbox;
        outbox.open(QString::fromLatin1(kSmsOutboxConnection).arg(path));
        const adodb::QueryResult waiting =
            outbox.executeBound(QStringLiteral("select count(*) from OutBox"), {});
        if (waiting.rows.isEmpty() || waiting.rows.first().value(0).toLongLong() <= 0)
            return true;
    } catch (const adodb::DbError &e) {
        if (error)
            *error = QStringLiteral("短信发送队列%1无法打开:%2").arg(path, e.description());
        return false;
    }
    return starter.EnsureRunning(home, error);
}

// Opens the outbox connection once and keeps it: a later call finds it open and returns at once.
// The file is created first if it is missing.
bool OpenSmsOutbox(CLocalDataService &service, QString *error)
{
    CDbConnection &outbox = service.OutboxConnection();
    if (outbox.IsOpen())
        return true;
    const QString path = ProgramPath(QString::fromLatin1(kSmsOutboxFile));
    QString reason;
    if (CreateSmsOutboxIfMissing(path, &reason)
        && outbox.Open(QString::fromLatin1(kSmsOutboxConnection).arg(path), QString(), QString()))
        return true;
    // When creating the file gave no reason, the failure is taken to be the connection's, so its
    // last error is reported.
    if (reason.isEmpty())
        reason = outbox.GetLastError();
    if (error)
        *error = QStringLiteral("短信发送队列%1无法打开:%2").arg(path, reason);
    return false;
}

// Opens no transaction itself and needs the outbox connection open already; QueueOutboxRows
// supplies the transaction. The values are bound in the order number, text, which has to match the
// placeholders of kOutboxInsert.
bool InsertOutboxRow(CLocalDataService &service, const QString &number, const QString &text)
{
    return ExecuteBound(service.OutboxConnection(), QString::fromLatin1(kOutboxInsert),
                        {number, text});
}

// All or nothing: if the third of five inserts fails, the first two are rolled back and none of
// the five is queued. The outbox connection must have been opened by OpenSmsOutbox.
bool QueueOutboxRows(CLocalDataService &service, const QList<QueuedText> &messages, QString *error)
{
    CDbConnection &outbox = service.OutboxConnection();
    auto fail = [&] {
        if (error)
            *error = QStringLiteral("短信未能推送到发送队列:%1").arg(outbox.GetLastError());
        return false;
    };
    // fail() reads the connection's last error, so one left by earlier work must not be there.
    outbox.ClearLastError();
    if (outbox.BeginTrans() <= 0)
        return fail();
    for (const QueuedText &message : messages)
        if (!InsertOutboxRow(service, message.number, message.text)) {
            // The rollback may overwrite the last error, so the insert's reason is saved before it
            // and put back for fail() to report.
            const QString reason = outbox.GetLastError();
            outbox.RollbackTrans();
            outbox.SetLastError(reason);
            return fail();
        }
    return outbox.CommitTrans() || fail();
}

// The steps stop at the first failure, so no row is written when the service cannot be started. An
// empty list succeeds without touching the outbox or the service, which keeps changes that match
// no rule free of both.
bool QueueSmsMessages(CLocalDataService &service, const QList<QueuedText> &messages, QString *error)
{
    if (messages.isEmpty())
        return true;
    // The outbox first: a modem service started now finds it made.
    return OpenSmsOutbox(service, error) && EnsureSmsServerRunning(service, error)
           && QueueOutboxRows(service, messages, error);
}

// Returns 1 when every message was queued and 0 otherwise. One invalid number refuses the whole
// list: with two good numbers and one bad, nothing is queued.
int SendSmsThroughOutbox(CLocalDataService &service, const QString &numbers, const QString &text,
                         QString *error)
{
    QList<QueuedText> messages;
    QStringList invalid;
    // The loop runs to the end even after a bad number, so that the error can name all the invalid
    // ones.
    for (const QString &number : SplitSmsNumbers(numbers)) {
        messages.append({number, text});
        if (!IsValidSmsNumber(number))
            invalid.append(number);
    }
    // Nothing is said to be queued that could only fail.
    if (messages.isEmpty() || !invalid.isEmpty()) {
        if (error)
            *error = invalid.isEmpty() ? QStringLiteral("没有接收短信的号码")
                                       : QStringLiteral("号码无效:%1").arg(invalid.join(u','));
        return 0;
    }
    return QueueSmsMessages(service, messages, error) ? 1 : 0;
}

// Builds the messages without queueing them, one for each receiver of each rule. Two rules, one
// finding three numbers and the other an empty number field, give three messages. A rule query
// that fails gives an empty list and no notice.
QList<QueuedText> SmsRuleMessages(CLocalDataService &service, const QString &windowId,
                                  const QString &controlName, int moment, const QString &submitted,
                                  const QString &stored, const QString &tableName,
                                  const ReferenceLookup &saved, QStringList *notices)
{
    QList<QueuedText> messages;
    if (smsSystemTables().contains(tableName.toLower()))
        return messages;
    // windowId goes into the statement's text as a number, so anything else ends here; controlName
    // is bound instead.
    if (!IsDecimalInteger(windowId))
        return messages;
    adodb::QueryResult rules;
    if (!QueryBound(service.Connection(),
                    QStringLiteral("select PhoneField,Content from Msg where ID=%1 and "
                                   "CtrlName=? and STime=%2")
                        .arg(windowId.toInt())
                        .arg(moment),
                    {controlName}, rules))
        return messages;
    const NamedValues submittedValues = ContentsValues(submitted);
    const NamedValues storedValues = ContentsValues(stored);
    // A save sends only the fields the user changed: every other field is the record's as saved.
    const ReferenceLookup question = [&](const QString &name) -> std::optional<QString> {
        if (std::optional<QString> value = submittedValues.find(name))
            return value;
        // Without a saved lookup, a name that was not submitted has no value, and a rule that uses
        // it is reported as unfilled below.
        return saved ? saved(name) : std::nullopt;
    };
    // The numbers are the record's as saved (an update's new number); a delete's are the
    // record's as it was.
    const ReferenceLookup numbersOf = saved ? saved : storedValues.lookup();
    const int phoneColumn = adodb::FindColumn(rules.columns, QStringLiteral("PhoneField"));
    const int contentColumn = adodb::FindColumn(rules.columns, QStringLiteral("Content"));
    // A missing column or a NULL reads as empty text, so a rule without a PhoneField is reported
    // and skipped in the loop.
    auto textOf = [](const adodb::Row &row, int column) {
        return column < 0 || adodb::IsDbEmptyOrNull(row.at(column)) ? QString()
                                                                     : row.at(column).toString();
    };
    const auto tell = [&](const QString &problem) {
        qWarning("%s", qPrintable(problem));
        if (notices)
            notices->append(problem);
    };
    for (const adodb::Row &row : rules.rows) {
        const QString phoneField = textOf(row, phoneColumn);
        QString content = textOf(row, contentColumn);
        // Keys of a stored record are column names, which compare without regard to case.
        const std::optional<QString> numbers =
            phoneField.isEmpty() ? std::nullopt : numbersOf(phoneField);
        // No value means the rule names a field the record does not have, which is reported. A
        // field that exists but is empty passes this test and is skipped silently below.
        if (!numbers) {
            tell(QStringLiteral("短信规则的号码字段%1不在记录中,短信未发送:%2").arg(phoneField, content));
            continue;
        }
        // A record without a number (a customer without a telephone) gets no message.
        const QStringList receivers = SplitSmsNumbers(*numbers);
        if (receivers.isEmpty())
            continue;
        // Filled in one pass over the designer's template: a value that holds "?" or "~"
        // stays as typed. A reference without a value leaves the rule unsent, with a word.
        const ReferenceSources sources{question, storedValues.lookup(), {}};
        const QStringList unfilled = UnfilledReferences(content, sources);
        if (!unfilled.isEmpty()) {
            // content is still the unfilled template here, so the notice shows the rule as written
            // along with the names that had no value.
            tell(QStringLiteral("短信规则参数替换不全,短信未发送:%1 (%2)").arg(content, unfilled.join(u',')));
            continue;
        }
        // The result is message text, not SQL, so values go in as written, without a literal's
        // quoting.
        content = FillReferences(content, sources, ParamLiteral::AsWritten);
        for (const QString &number : receivers)
            messages.append({number, content});
    }
    return messages;
}

// False means only that queueing failed. True also covers the case where no rule matched or where
// rules were skipped, so a caller learns of skipped rules from notices.
bool RunSmsRules(CLocalDataService &service, const QString &windowId, const QString &controlName,
                 int moment, const QString &submitted, const QString &stored,
                 const QString &tableName, const ReferenceLookup &saved, QStringList *notices)
{
    const QList<QueuedText> messages =
        SmsRuleMessages(service, windowId, controlName, moment, submitted, stored, tableName, saved, notices);
    QString reason;
    if (QueueSmsMessages(service, messages, &reason))
        return true;
    const QString problem = QStringLiteral("短信未能发送:%1").arg(reason);
    qWarning("%s", qPrintable(problem));
    if (notices)
        notices->append(problem);
    return false;
}
