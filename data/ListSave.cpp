#include "data/ListSave.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/KeyStatements.h"
#include "data/RecordFill.h"
#include "data/RequestCode.h"
#include "data/RequestNames.h"
#include "data/RowReferences.h"
#include "data/SaveTransaction.h"
#include "data/SelfNumbering.h"
#include "data/Triggers.h"
#include "platform/TextConvert.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int kWriteOver = 1;
constexpr int kAdd = 2;

struct ListRow {
    int status = 0;
    QString keyFields;
    QString keyValues;
    QString contents; // the row document: CONTENTS with one ITEM per field
};

struct List {
    QString table;
    int window = 0;
    QString ctrlName;
    QString autoField;
    QString autoRule;
    QList<ListRow> rows;
};

QString attribute(const QXmlStreamReader &reader, const char *name)
{
    return reader.attributes().value(QLatin1String(name)).toString();
}

ListRow readRow(QXmlStreamReader &reader)
{
    ListRow row;
    row.status = LeadingInt(attribute(reader, "STATUS"));
    row.keyFields = attribute(reader, "KEYFIELD");
    row.keyValues = attribute(reader, "KEYVAL");
    QXmlStreamWriter writer(&row.contents);
    writer.writeStartElement(QStringLiteral("CONTENTS"));
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("ITEM")) {
            reader.skipCurrentElement();
            continue;
        }
        const QString key = attribute(reader, "KEY");
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), key);
        writer.writeCharacters(reader.readElementText(QXmlStreamReader::SkipChildElements));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return row;
}

// The lists of the document; false when it is not a well-formed document with a root.
bool readLists(const QString &document, QList<List> *lists)
{
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("ITEM")) {
            reader.skipCurrentElement();
            continue;
        }
        List list;
        list.table = attribute(reader, "LIST");
        list.window = LeadingInt(attribute(reader, "ID"));
        list.ctrlName = attribute(reader, "CTRLNAME");
        list.autoField = attribute(reader, "SELFAUTOFIELD");
        list.autoRule = attribute(reader, "AUTOFIELDREGULATION");
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("ROW"))
                list.rows.append(readRow(reader));
            else
                reader.skipCurrentElement();
        }
        lists->append(list);
    }
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// What a row lacks to be stored: the list's table, or (written over) the key fields or key values
// that name the record; empty when it lacks nothing. Without them the row's record cannot be found.
QString rowGap(const QString &table, const ListRow &row)
{
    if (table.trimmed().isEmpty())
        return QStringLiteral("请求没有给出列表的数据表名");
    if (row.status != kWriteOver)
        return {};
    if (row.keyFields.trimmed().isEmpty())
        return QStringLiteral("请求没有给出这一行的关键字段,不能确定要修改哪一条记录");
    if (row.keyValues.trimmed().isEmpty())
        return QStringLiteral("请求没有给出这一行的关键字段%1的值,不能确定要修改哪一条记录").arg(row.keyFields);
    return {};
}

// Stores one row; false when it is not stored (*gone: the row to write over is not there).
bool saveRow(CLocalDataService &service, CSendData &rowRequest, const QString &table,
             const ListRow &row, const SessionContext &session, AttachmentChanges &files, bool *gone)
{
    CADORecordset recordset(&service.Connection());
    // The table and key fields as the catalogue names them.
    if (row.status == kAdd) {
        QString quoted;
        if (!OpenCatalogTable(service.Connection(), recordset, table, &quoted))
            return false;
        rowRequest.Command = REQ_ADD_RECORD;
    } else {
        const BoundText select = BuildKeySelect(service, table, row.keyFields, row.keyValues);
        if (select.text.isEmpty() || !recordset.OpenOne(select) || !recordset.IsOpen())
            return false;
        if (recordset.GetRecordCount() < 1) {
            *gone = true;
            return false;
        }
        rowRequest.Command = REQ_UPDATE_RECORD;
    }
    // "~name" takes the row as it was; "?name" the row as it is stored (a row need not send
    // every field).
    const ValueLookup before = RecordSnapshot(recordset);
    if (row.status == kAdd) {
        if (!recordset.AddNew())
            return false;
    } else {
        recordset.MoveFirst();
        recordset.Edit();
    }
    if (!FillRecordFromContents(recordset, rowRequest.Contents, 0, session, files))
        return false;
    QString number;
    if (row.status == kAdd && !ApplySelfNumbering(service, recordset, rowRequest, &number))
        return false;
    const ValueLookup question = SaveQuestionValues(rowRequest, number, RecordValues(recordset));
    ControlTriggerScripts scripts;
    CDbConnection &db = service.Connection();
    if (!CollectControlTriggers(service, rowRequest, TriggerStage::BeforeStore, question, before, scripts,
                                session)
        || !db.ExecuteDesigned(scripts.BeforeSave, true) || !db.ExecuteDesigned(scripts.OwnBefore, true)
        || !recordset.Update())
        return false;
    return CollectControlTriggers(service, rowRequest, TriggerStage::AfterStore, question, before, scripts,
                                  session)
        && db.ExecuteDesigned(scripts.OwnAfter, true) && db.ExecuteDesigned(scripts.AfterSave, true);
}

} // namespace

void HandleSaveList(CLocalDataService &service, CSendData &request, CGetData &reply,
                    const SessionContext &session)
{
    QList<List> lists;
    if (!readLists(request.Contents, &lists)) {
        reply.Message = QStringLiteral("要保存的列表不是完整的文档,没有保存任何数据");
        return;
    }
    SaveTransaction transaction(service);
    if (!transaction.Begin(reply))
        return;
    // All or nothing: the first row that cannot be stored ends the save, names the row and the
    // reason, and the transaction takes back every row stored before it. A list without rows
    // stores nothing and stops nothing.
    reply.Status = 1;
    for (const List &list : std::as_const(lists)) {
        CSendData rowRequest;
        rowRequest.Param = list.window;
        rowRequest.CtrlName = list.ctrlName;
        rowRequest.AutoField = list.autoField;
        rowRequest.AutoRule = list.autoRule;
        for (qsizetype i = 0; i < list.rows.size() && reply.Status == 1; ++i) {
            const ListRow &row = list.rows.at(i);
            if (row.status != kAdd && row.status != kWriteOver)
                continue;
            rowRequest.Contents = row.contents;
            AttachmentChanges rowFiles(&service.Uploads());
            service.Connection().ClearLastError();
            bool gone = false;
            const QString gap = rowGap(list.table, row);
            if (gap.isEmpty() && saveRow(service, rowRequest, list.table, row, session, rowFiles, &gone)) {
                transaction.Files().Adopt(rowFiles);
                continue;
            }
            const QString reason = !gap.isEmpty() ? gap
                : gone                            ? RecordGoneText()
                                                  : service.Connection().GetLastError();
            reply.Status = 0;
            reply.Message = QStringLiteral("列表%1的第%2行没有保存,没有保存任何数据: %3")
                                .arg(list.table)
                                .arg(i + 1)
                                .arg(reason.isEmpty() ? QStringLiteral("原因不明") : reason);
        }
        if (reply.Status != 1)
            break;
    }
    transaction.Finish(reply);
}
