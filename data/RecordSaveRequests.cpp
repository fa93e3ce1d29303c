#include "data/RecordSaveRequests.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/DetailListDelete.h"
#include "data/KeyStatements.h"
#include "data/PageWindow.h"
#include "data/QueryCounts.h"
#include "data/RecordContents.h"
#include "data/RecordFill.h"
#include "data/ReplyDocuments.h"
#include "data/RequestNames.h"
#include "data/RequestPath.h"
#include "data/RowReferences.h"
#include "data/SaveTransaction.h"
#include "data/SelfNumbering.h"
#include "data/SmsOutbox.h"
#include "data/SqlCalculations.h"
#include "data/Triggers.h"
#include "foundation/SafeLiteral.h"
#include "foundation/XmlItems.h"
#include "platform/db/AdoTypes.h"

#include <QXmlStreamWriter>

namespace {

// Both trigger scripts in order, with the rights of their designer; an empty script succeeds.
bool executeScripts(CLocalDataService &service, const BoundScript &first, const BoundScript &second)
{
    return service.Connection().ExecuteDesigned(first, true) && service.Connection().ExecuteDesigned(second, true);
}

// The text messages of a save: its rules are read and filled as the last step inside the unit
// (from the record as saved there), and queued only once the unit committed, so that a save that
// fails, also at its commit, sends nothing.
struct SaveMessages {
    QList<QueuedText> messages;
    QStringList notices;
};

void collectSmsRules(CLocalDataService &service, const CSendData &request, int moment,
                     const QString &submitted, const QString &stored, const ReferenceLookup &saved,
                     SaveMessages &out)
{
    out.messages = SmsRuleMessages(service, QString::number(request.Param), request.CtrlName, moment,
                                   submitted, stored, request.TableName, saved, &out.notices);
}

// Ends the save's unit. Committed: its messages are queued, and a rule not sent or a queueing
// that failed is said in the reply's notice (the record stays saved); messages that could not be
// queued are lost unless the user acts, so that notice asks for a box (NoticeInBoxAttribute).
// Not committed: the reply carries no row that the rollback took back.
void finishSave(CLocalDataService &service, SaveTransaction &transaction, SaveMessages &sms,
                CGetData &reply)
{
    if (!transaction.Finish(reply)) {
        reply.DataXml.clear();
        return;
    }
    QString notQueued;
    if (QString reason; !QueueSmsMessages(service, sms.messages, &reason)) {
        notQueued = QStringLiteral("短信未能发送:%1").arg(reason);
        qWarning("%s", qPrintable(notQueued));
    }
    if (sms.notices.isEmpty() && notQueued.isEmpty())
        return;
    QString document;
    QXmlStreamWriter writer(&document);
    writer.writeStartElement(QStringLiteral("Contents"));
    const auto writeNotice = [&writer](const QString &notice, bool inBox) {
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("ID"), QStringLiteral("短信"));
        if (inBox)
            writer.writeAttribute(NoticeInBoxAttribute(), QStringLiteral("1"));
        WriteXmlText(writer, notice);
        writer.writeEndElement();
    };
    for (const QString &notice : std::as_const(sms.notices))
        writeNotice(notice, false);
    if (!notQueued.isEmpty())
        writeNotice(notQueued, true);
    writer.writeEndElement();
    reply.Notice = document;
}

// Counts, totals and the page of the refreshed query.
void writeRefresh(const CSendData &request, const QueryCounts &counts, CGetData &reply)
{
    reply.RecordCount = counts.RecordCount;
    reply.TotalsXml = counts.TotalsXml;
    if (request.PageSize > 0) {
        reply.PageCount = PageCountOf(counts.RecordCount, request.PageSize);
        // Limited to 0 .. PageCount - 1; with no page at all this gives -1.
        int index = request.PageIndex;
        if (index < 0)
            index = 0;
        if (index >= reply.PageCount)
            index = reply.PageCount - 1;
        reply.PageIndex = index;
    }
}

// The submitted values into the record. A document that names no column of the table would
// store an empty record, or nothing while reporting success: that is a failure with its reason.
bool fillSubmitted(CADORecordset &recordset, const CSendData &request, int stamp,
                   const SessionContext &session, AttachmentChanges &files, CGetData &reply)
{
    int columns = 0;
    if (!FillRecordFromContents(recordset, request.Contents, stamp, session, files, &columns))
        return false;
    if (columns > 0)
        return true;
    reply.Message = QStringLiteral("提交的数据中没有数据表%1的字段,没有保存任何数据").arg(request.TableName);
    return false;
}

// The wrapper's error code of a write-back that finds no row.
constexpr adodb::HRESULT kRowNotLocated = adodb::HRESULT(0x80040E38u);

const QString kRecordGone = RecordGoneText();

bool isPostgres(CLocalDataService &service)
{
    const auto connection = service.Connection().GetConnection();
    return connection && connection->engine() == adodb::Engine::Postgres;
}

// Opens the record that an update or delete names, inside the save's transaction: on PostgreSQL
// locked until the transaction ends (a SQLite save holds the write lock from its start), so that
// what the save decides from the record is what it changes, and another session's change waits
// or is seen. A table without a primary key has the record written back by the key's own
// condition, which the engine compares in its own form. False, with the reason, when the key
// names no record; `single` also refuses a key that names several.
bool openSavedRecord(CLocalDataService &service, const CSendData &request, CADORecordset &recordset,
                     bool single, CGetData &reply)
{
    const KeyCondition key = BuildKeyCondition(service, request.TableName, request.KeyField, request.KeyValue);
    const auto connection = service.Connection().GetConnection();
    if (key.IsEmpty() || !connection || !connection->driver())
        return false;
    QString select = QStringLiteral("select * from %1 where %2").arg(key.table, key.Text(*connection->driver()));
    if (isPostgres(service))
        select += QStringLiteral(" for update");
    if (!recordset.OpenOne(select, key.values) || !recordset.IsOpen())
        return false;
    const int count = recordset.GetRecordCount();
    if (count == 0) {
        reply.Message = kRecordGone;
        return false;
    }
    if (single && count != 1) {
        reply.Message = QStringLiteral("键值%1对应%2条记录,没有保存").arg(request.KeyValue).arg(count);
        return false;
    }
    recordset.SetRowCondition(key.columns, key.values);
    return true;
}

// The first key column the record holds NULL; empty when none. Before the add is written, the
// columns the database numbers are passed over: they get their value as the row is stored.
QString keyWithoutValue(CADORecordset &recordset, bool beforeWrite)
{
    for (int i = 0; i < recordset.GetFieldCount(); ++i) {
        DbFieldInfo info{};
        if (!recordset.GetFieldInfo(i, &info) || !(info.m_lAttributes & adodb::adFldKeyColumn))
            continue;
        if (beforeWrite && adodb::IsIdentityColumn(info.m_nType, int(info.m_lAttributes)))
            continue;
        if (recordset.IsFieldNullAt(i))
            return recordset.GetFieldName(i);
    }
    return {};
}

// Writes the added record. A key column the add leaves without a value is refused with that
// reason on both engines: PostgreSQL refuses such a row itself, and SQLite keeps NULL in a primary
// key that is not the table's row number, where the record could never be found again. The column
// is named as the save's key fields name it (PostgreSQL gives its columns in lower case).
bool writeAddedRecord(CADORecordset &recordset, const QString &keyFields, CGetData &reply)
{
    const auto refuse = [&](const QString &field) {
        QString name = field;
        for (const QString &key : keyFields.split(u';', Qt::SkipEmptyParts))
            if (key.trimmed().compare(field, Qt::CaseInsensitive) == 0)
                name = key.trimmed();
        reply.Message = QStringLiteral("主键字段%1没有值").arg(name);
        return false;
    };
    const QString unfilled = keyWithoutValue(recordset, true);
    if (!recordset.Update())
        return unfilled.isEmpty() ? false : refuse(unfilled);
    const QString stored = keyWithoutValue(recordset, false);
    return stored.isEmpty() ? true : refuse(stored);
}

// The steps of an add inside its transaction; false at the first failure. The scripts before the
// store take "?name" from the record as it will be stored (self-numbered), those after it from
// the record as stored (its new key and defaults included).
bool addRecord(CLocalDataService &service, CSendData &request, CGetData &reply,
               const SessionContext &session, CADORecordset &recordset,
               AttachmentChanges &files, QString *stored, QueryCounts *counts)
{
    if (!recordset.AddNew())
        return false;
    if (!fillSubmitted(recordset, request, request.StampGroupLevel, session, files, reply))
        return false;
    QString number;
    if (!ApplySelfNumbering(service, recordset, request, &number, &reply.Message))
        return false;
    const ValueLookup question = SaveQuestionValues(request, number, RecordValues(recordset));
    ControlTriggerScripts scripts;
    if (!CollectControlTriggers(service, request, TriggerStage::BeforeStore, question, {}, scripts, session)
        || !executeScripts(service, scripts.BeforeSave, scripts.OwnBefore))
        return false;
    if (!writeAddedRecord(recordset, request.KeyField, reply))
        return false;
    if (!CollectControlTriggers(service, request, TriggerStage::AfterStore, question, {}, scripts, session)
        || !executeScripts(service, scripts.AfterSave, scripts.OwnAfter))
        return false;
    request.KeyValue = GetKeyValues(recordset, request.KeyField);
    if (IsEmptyKeyList(request.KeyValue))
        return false;
    // The stored record, read once: the reply's row and the text-message rules' stored values.
    const BoundText select =
        BuildKeySelect(service, request.TableName, request.KeyField, request.KeyValue);
    reply.DataXml.clear();
    CADORecordset added(&service.Connection());
    if (!select.text.isEmpty() && added.OpenOne(select)) {
        SerializeStoredRowXml(service, added, reply);
        added.MoveFirst();
        if (!added.IsEOF())
            *stored = RecordAsContentsText(added);
    }
    if (!RunSqlCalculations(SC_AFTER_INSERT, service, request, reply.Text4, recordset, session))
        return false;
    return CountQueryRecords(service, request, session, counts);
}

// The steps of an update inside its transaction, on the record as it was (before). "?name" takes
// the record as it will be stored and then as stored; "~name" the record before the change.
bool updateRecord(CLocalDataService &service, CSendData &request, CGetData &reply,
                  const SessionContext &session, CADORecordset &recordset,
                  const ValueLookup &before, AttachmentChanges &files)
{
    recordset.Edit();
    if (!fillSubmitted(recordset, request, 0, session, files, reply))
        return false;
    const ValueLookup question = SaveQuestionValues(request, {}, RecordValues(recordset));
    const ValueLookup &stored = before;
    ControlTriggerScripts scripts;
    if (!CollectControlTriggers(service, request, TriggerStage::BeforeStore, question, stored, scripts, session)
        || !executeScripts(service, scripts.BeforeSave, scripts.OwnBefore))
        return false;
    if (!recordset.Update()) {
        // The before-scripts may have changed or removed the record.
        if (recordset.GetLastErrorCode() == kRowNotLocated)
            reply.Message = kRecordGone;
        return false;
    }
    if (!CollectControlTriggers(service, request, TriggerStage::AfterStore, question, stored, scripts, session)
        || !executeScripts(service, scripts.OwnAfter, scripts.AfterSave))
        return false;
    request.KeyValue = GetKeyValues(recordset, request.KeyField);
    if (IsEmptyKeyList(request.KeyValue))
        return false;
    QueryStoredRowXml(service,
                      BuildKeySelect(service, request.TableName, request.KeyField, request.KeyValue),
                      reply);
    return RunSqlCalculations(SC_AFTER_UPDATE, service, request, reply.Text4, recordset, session);
}

bool deleteRecord(CLocalDataService &service, CSendData &request, CGetData &reply,
                  const SessionContext &session, CADORecordset &recordset,
                  const ControlTriggerScripts &scripts)
{
    const BoundText statement =
        BuildKeyDelete(service, request.TableName, request.KeyField, request.KeyValue);
    qint64 deleted = 0;
    if (!service.Connection().ExecuteDesigned(scripts.OwnBefore, true) || statement.text.isEmpty()
        || !service.Connection().ExecuteOne(statement, &deleted))
        return false;
    // A key that names no record deletes nothing: no success, and no detail rows go.
    if (deleted == 0) {
        reply.Message = kRecordGone;
        return false;
    }
    if (!service.Connection().ExecuteDesigned(scripts.OwnAfter, true))
        return false;
    if (request.Reserved1 == 0 && !DeleteDetailLists(service, request.KeyConditions))
        return false;
    return RunSqlCalculations(SC_AFTER_DELETE, service, request, reply.Text4, recordset, session);
}


} // namespace

bool RecordRequestNamesItsRow(const CSendData &request, CGetData &reply)
{
    const QString missing = request.TableName.isEmpty() ? QStringLiteral("数据表名")
        : request.KeyField.isEmpty()                      ? QStringLiteral("关键字段")
        : request.KeyValue.isEmpty()                      ? QStringLiteral("关键字段的值")
                                                          : QString();
    if (missing.isEmpty())
        return true;
    reply.Message = QStringLiteral("请求没有给出记录的%1,不能确定要修改或删除哪一条记录").arg(missing);
    return false;
}

void HandleAddRecord(CLocalDataService &service, CSendData &request, CGetData &reply,
                     const SessionContext &session)
{
    if (request.TableName.isEmpty()) {
        reply.Message = QStringLiteral("请求没有给出记录的数据表名,不能确定要在哪个表中新增记录");
        return;
    }
    SaveTransaction transaction(service);
    if (!transaction.Begin(reply))
        return;
    // The table as the catalogue names it, opened inside the transaction: nothing of the
    // request runs outside it.
    CADORecordset recordset(&service.Connection());
    QString table;
    QString stored;
    QueryCounts counts;
    if (!OpenCatalogTable(service.Connection(), recordset, request.TableName, &table, &reply.Message)) {
        transaction.Finish(reply);
        return;
    }
    SaveMessages sms;
    if (addRecord(service, request, reply, session, recordset, transaction.Files(), &stored,
                  &counts)) {
        writeRefresh(request, counts, reply);
        collectSmsRules(service, request, 5, request.Contents, stored, ContentsValues(stored).lookup(),
                        sms);
        reply.Status = 1;
    }
    finishSave(service, transaction, sms, reply);
}

void HandleUpdateRecord(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session)
{
    if (!RecordRequestNamesItsRow(request, reply))
        return;
    SaveTransaction transaction(service);
    if (!transaction.Begin(reply))
        return;
    SaveMessages sms;
    // The record as it is when this save changes it: the triggers' row references, the stored
    // record of the text-message rules and what the record fill keeps all read it.
    CADORecordset recordset(&service.Connection());
    if (openSavedRecord(service, request, recordset, true, reply)) {
        const QString stored = RecordAsContentsText(recordset); // before the change
        if (updateRecord(service, request, reply, session, recordset, RecordSnapshot(recordset),
                         transaction.Files())) {
            reply.Status = 1;
            reply.FileName = request.CountSql;
            if (QueryCounts counts; CountQueryRecords(service, request, session, &counts))
                reply.TotalsXml = counts.TotalsXml;
            // "?name" of a field not sent: the record as saved, calculations included.
            const ReferenceLookup saved = QueriedRecordValues(
                service, BuildKeySelect(service, request.TableName, request.KeyField, request.KeyValue));
            collectSmsRules(service, request, 6, request.Contents, stored, saved, sms);
            // Designs changed through record saves move the design time stamp of the login reply.
            if (request.TableName == QLatin1String("MODEL")
                || request.TableName == QLatin1String("NAVIGATE"))
                service.Connection().Execute(QStringLiteral("update System set LastTime=getdate()"));
        }
    }
    finishSave(service, transaction, sms, reply);
}

void HandleDeleteRecord(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session)
{
    if (!RecordRequestNamesItsRow(request, reply))
        return;
    SaveTransaction transaction(service);
    if (!transaction.Begin(reply))
        return;
    SaveMessages sms;
    CADORecordset recordset(&service.Connection());
    if (openSavedRecord(service, request, recordset, false, reply)) {
        ControlTriggerScripts scripts;
        const bool collected = CollectControlTriggers(service, request, TriggerStage::All,
                                                      TextValues(ContentsValues(request.Contents).lookup()),
                                                      RecordValues(recordset), scripts, session);
        const QString stored = RecordAsContentsText(recordset);
        // The files of the rows that go: removed at the commit when no row names them any more.
        for (recordset.MoveFirst(); !recordset.IsEOF(); recordset.MoveNext())
            RemoveRecordAttachments(recordset, transaction.Files());
        recordset.MoveFirst();
        if (collected && deleteRecord(service, request, reply, session, recordset, scripts)) {
            reply.Status = 1;
            reply.FileName = request.CountSql;
            if (QueryCounts counts; CountQueryRecords(service, request, session, &counts))
                writeRefresh(request, counts, reply);
            collectSmsRules(service, request, 7, QString(), stored, {}, sms);
        }
    }
    finishSave(service, transaction, sms, reply);
}
