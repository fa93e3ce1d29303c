#include "data/SmsOutbox.h"

#include "data/BoundStatement.h"
#include "data/ContentsParams.h"
#include "data/CLocalDataService.h"
#include "data/SmsServiceStarter.h"
#include "sms/outbox/SmsOutboxFile.h"
#include "platform/db/AdoFilter.h"
#include "foundation/Session.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/ProcessFacts.h"

namespace {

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
    if (reason.isEmpty())
        reason = outbox.GetLastError();
    if (error)
        *error = QStringLiteral("短信发送队列%1无法打开:%2").arg(path, reason);
    return false;
}

bool InsertOutboxRow(CLocalDataService &service, const QString &number, const QString &text)
{
    return ExecuteBound(service.OutboxConnection(), QString::fromLatin1(kOutboxInsert),
                        {number, text});
}

bool QueueOutboxRows(CLocalDataService &service, const QList<QueuedText> &messages, QString *error)
{
    CDbConnection &outbox = service.OutboxConnection();
    auto fail = [&] {
        if (error)
            *error = QStringLiteral("短信未能推送到发送队列:%1").arg(outbox.GetLastError());
        return false;
    };
    outbox.ClearLastError();
    if (outbox.BeginTrans() <= 0)
        return fail();
    for (const QueuedText &message : messages)
        if (!InsertOutboxRow(service, message.number, message.text)) {
            const QString reason = outbox.GetLastError();
            outbox.RollbackTrans();
            outbox.SetLastError(reason);
            return fail();
        }
    return outbox.CommitTrans() || fail();
}

int SendSmsThroughOutbox(CLocalDataService &service, const QString &numbers, const QString &text,
                         QString *error)
{
    // The outbox first: a modem service started now finds it made.
    if (!OpenSmsOutbox(service, error) || !EnsureSmsServerRunning(service, error))
        return 0;
    QString list = numbers;
    list.replace(QChar(0xFF0C), u',');
    QList<QueuedText> messages;
    while (!list.isEmpty())
        messages.append({PopToken(list, QStringLiteral(",")), text});
    return QueueOutboxRows(service, messages, error) ? 1 : 0;
}

void RunSmsRules(CLocalDataService &service, const QString &windowId, const QString &controlName,
                 int moment, const QString &submitted, const QString &stored,
                 const QString &tableName, const ReferenceLookup &saved, QStringList *notices)
{
    if (smsSystemTables().contains(tableName.toLower()))
        return;
    if (!IsDecimalInteger(windowId))
        return;
    adodb::QueryResult rules;
    if (!QueryBound(service.Connection(),
                    QStringLiteral("select PhoneField,Content from Msg where ID=%1 and "
                                   "CtrlName=? and STime=%2")
                        .arg(windowId.toInt())
                        .arg(moment),
                    {controlName}, rules))
        return;
    const NamedValues submittedValues = ContentsValues(submitted);
    const NamedValues storedValues = ContentsValues(stored);
    // A save sends only the fields the user changed: every other field is the record's as saved.
    const ReferenceLookup question = [&](const QString &name) -> std::optional<QString> {
        if (std::optional<QString> value = submittedValues.find(name))
            return value;
        return saved ? saved(name) : std::nullopt;
    };
    const int phoneColumn = adodb::FindColumn(rules.columns, QStringLiteral("PhoneField"));
    const int contentColumn = adodb::FindColumn(rules.columns, QStringLiteral("Content"));
    auto textOf = [](const adodb::Row &row, int column) {
        return column < 0 || adodb::IsDbEmptyOrNull(row.at(column)) ? QString()
                                                                     : row.at(column).toString();
    };
    for (const adodb::Row &row : rules.rows) {
        const QString phoneField = textOf(row, phoneColumn);
        QString content = textOf(row, contentColumn);
        // Without numbers the processing of the rules ends here, later rules included.
        if (phoneField.isEmpty())
            return;
        // Keys of a stored record are column names, which compare without regard to case.
        const QString numbers = storedValues.find(phoneField).value_or(QString());
        if (numbers.isEmpty())
            return;
        // Filled in one pass over the designer's template: a value that holds "?" or "~"
        // stays as typed. A reference without a value leaves the rule unsent, with a word.
        const ReferenceSources sources{question, storedValues.lookup(), {}};
        const QStringList unfilled = UnfilledReferences(content, sources);
        if (!unfilled.isEmpty()) {
            const QString problem = QStringLiteral("短信规则参数替换不全,短信未发送:%1 (%2)")
                                        .arg(content, unfilled.join(u','));
            qWarning("%s", qPrintable(problem));
            if (notices)
                notices->append(problem);
            continue;
        }
        content = FillReferences(content, sources, ParamLiteral::AsWritten);
        SendSmsThroughOutbox(service, numbers, content);
    }
}
