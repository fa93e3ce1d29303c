#include "data/SmsRequests.h"

#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/ReplyDocuments.h"
#include "data/ReplyValueForm.h"
#include "data/SaveTransaction.h"
#include "data/SessionContext.h"
#include "data/SmsOutbox.h"
#include "data/StatementLiteral.h"
#include "data/StatementUnit.h"
#include "foundation/BuiltIns.h"
#include "platform/db/AdoFilter.h"
#include "foundation/WholeWords.h"
#include "sms/outbox/SmsOutboxFile.h"

namespace {

constexpr int kMobileNumberLength = 11;

// A receiving number the query rows may use: 11 characters, the first "1".
bool isUsableNumber(const QString &number)
{
    return number.size() == kMobileNumberLength && number.startsWith(u'1');
}

// The most characters the messages of one REQ_SEND_SMS_LIST may hold together: each row's message
// is a copy of the template with the row's values, kept until they are queued.
constexpr qsizetype kMaxSmsListText = qsizetype(4) << 20;

// The most "?name" references a message template may hold: each row's message replaces every
// name in turn over its whole text.
constexpr int kMaxSmsTemplateReferences = 100;

// The "?name" references of the template, counted in one pass.
qsizetype referenceCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i) == ParamMarker && ContinuesReferenceName(text, i + 1))
            ++count;
    return count;
}

QString textAt(const adodb::Row &row, int column)
{
    return column < 0 || adodb::IsDbEmptyOrNull(row.at(column)) ? QString()
                                                                 : row.at(column).toString();
}

} // namespace

void HandleSendSms(CLocalDataService &service, CSendData &request, CGetData &reply,
                   const SessionContext &)
{
    reply.Status = SendSmsThroughOutbox(service, request.CtrlName, request.TableName, &reply.Message);
}

void HandleSendSmsList(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session)
{
    const qsizetype at = request.KeyField.indexOf(u'@');
    if (request.Sql.isEmpty() || request.KeyField.isEmpty() || at <= 0)
        return;
    const QString numberField = request.KeyField.left(at);
    const QString templateText = request.KeyField.mid(at + 1);
    if (templateText.isEmpty())
        return;
    if (referenceCount(templateText) > kMaxSmsTemplateReferences) {
        reply.Message = QStringLiteral("短信模板中的参数超过%1个的上限,没有发送任何短信").arg(kMaxSmsTemplateReferences);
        return;
    }
    QString names = ExtractParamNames(templateText);
    QStringList nameList;
    while (!names.isEmpty())
        nameList.append(PopToken(names, QStringLiteral(";")));

    // The grid's statement as designed: its values (Contents) go to the engine beside it, in one
    // pass with the built-ins and its filter placeholders, which take the grid's filter. A
    // reference without a value sends nothing.
    QStringList unfilled;
    const BoundScript statement =
        BindScript(request.Sql,
                   {ContentsValues(request.Contents).lookup(), {}, SessionBuiltIns(session),
                    FilterMacros(request.Sql, request.Filter, StatementLiteral(service.Connection()))},
                   service.Connection(), &unfilled, &reply.Message);
    if (!reply.Message.isEmpty() || !unfilled.isEmpty())
        return;
    // The grid's statement only reads: it runs as a unit that only reads, whatever its text.
    CGetData read;
    int rowCount = 0;
    QList<QueuedText> messages;
    qsizetype queuedText = 0;
    RunReadingUnit(service, ScriptText(statement), read, [&] {
        CADORecordset rows(&service.Connection());
        if (!rows.OpenDesigned(statement)) {
            read.Message = rows.GetLastError();
            return;
        }
        rowCount = rows.GetRecordCount();
        for (rows.MoveFirst(); rowCount > 0 && !rows.IsEOF(); rows.MoveNext()) {
            const QString number = rows.GetFieldText(numberField, kDecimals, kDateAndTime);
            if (!isUsableNumber(number))
                continue;
            QString text = templateText;
            // A value that holds a later name grows the text at that name's turn: the bound is
            // checked at each.
            const auto tooLong = [&] { return queuedText + text.size() > kMaxSmsListText; };
            if (text.contains(ParamMarker))
                for (qsizetype k = 0; k < nameList.size() && !tooLong(); ++k)
                    text.replace(ParamMarker + nameList.at(k), rows.GetFieldText(nameList.at(k), kDecimals, kDateAndTime));
            if (text.isEmpty())
                continue;
            queuedText += text.size();
            if (queuedText > kMaxSmsListText) {
                read.Message = QStringLiteral("短信内容合计超过%1个字符的上限,没有发送任何短信").arg(kMaxSmsListText);
                return;
            }
            messages.append({number, text});
        }
        read.Status = 1;
    });
    if (read.Status != 1) {
        reply.Message = read.Message;
        return;
    }
    if (rowCount <= 0)
        return;
    // The outbox first: a modem service started now finds it made.
    if (!OpenSmsOutbox(service, &reply.Message) || !EnsureSmsServerRunning(service, &reply.Message)
        || !QueueOutboxRows(service, messages, &reply.Message))
        return;
    reply.Status = 1;
    reply.PageCount = int(messages.size());
}

void HandleListFailedSms(CLocalDataService &service, CSendData &request, CGetData &reply,
                         const SessionContext &)
{
    if (!OpenSmsOutbox(service, &reply.Message))
        return;
    CADORecordset rows(&service.OutboxConnection());
    if (!rows.OpenQuery(QStringLiteral("Select ID,mbno,Msg,SendTime,bad_why from badoutbox")))
        return;
    reply.Status = 1;
    reply.DataXml = SerializeRecordsetXml(request, rows, reply);
}

void HandleDeleteFailedSms(CLocalDataService &service, CSendData &request, CGetData &reply,
                           const SessionContext &)
{
    if (!OpenSmsOutbox(service, &reply.Message) || !IsDecimalInteger(request.KeyValue))
        return;
    if (ExecuteBound(service.OutboxConnection(), QStringLiteral("delete from badoutbox where ID=?"),
                     {request.KeyValue.toInt()}))
        reply.Status = 1;
}

// Every failed row (but those whose outcome is unknown) goes back into the queue in one
// transaction of the outbox: a row leaves badoutbox only together with its new OutBox row, so
// nothing is lost when a step fails.
void HandleResendFailedSms(CLocalDataService &service, CSendData &, CGetData &reply,
                           const SessionContext &)
{
    if (!OpenSmsOutbox(service, &reply.Message) || !EnsureSmsServerRunning(service, &reply.Message))
        return;
    CDbConnection &outbox = service.OutboxConnection();
    SaveTransaction transaction(outbox);
    if (!transaction.Begin(reply))
        return;
    adodb::QueryResult failed;
    // A message whose outcome the modem left unknown may have been sent: it stays listed.
    bool ok = QueryBound(outbox,
                         QStringLiteral("Select ID,mbno,Msg from badoutbox where bad_why is null or bad_why<>?"),
                         {SmsOutcomeUnknownReason()}, failed);
    if (ok) {
        const int id = adodb::FindColumn(failed.columns, QStringLiteral("ID"));
        const int number = adodb::FindColumn(failed.columns, QStringLiteral("mbno"));
        const int text = adodb::FindColumn(failed.columns, QStringLiteral("Msg"));
        for (const adodb::Row &row : failed.rows) {
            ok = InsertOutboxRow(service, textAt(row, number), textAt(row, text))
                 && ExecuteBound(outbox, QStringLiteral("delete from badoutbox where ID=?"),
                                 {row.at(id)});
            if (!ok)
                break;
        }
    }
    reply.Status = ok ? 1 : 0;
    transaction.Finish(reply);
}

void HandleClearSmsOutbox(CLocalDataService &service, CSendData &, CGetData &reply,
                          const SessionContext &)
{
    if (!OpenSmsOutbox(service, &reply.Message))
        return;
    if (service.OutboxConnection().Execute(QStringLiteral("delete from OutBox")))
        reply.Status = 1;
}
