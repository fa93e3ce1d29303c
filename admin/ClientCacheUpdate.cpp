#include "admin/ClientCacheUpdate.h"

#include "admin/LoginReply.h"
#include "admin/core/SystemDatabase.h"
#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CGetData.h"
#include "data/COleDateTime.h"
#include "data/CSendData.h"
#include "data/ConnectUdl.h"
#include "data/ReplyRows.h"
#include "data/ReplyValueForm.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "platform/Prompt.h"
#include "shell/DatabaseBackup.h"

#include <QFile>

#include <functional>

namespace {

const QDateTime kEmptyDate(QDate(1900, 1, 1), QTime(0, 0));

QString cachePath()
{
    return g_process.ProgramDir + u'/' + CDataGateway::kCacheFile;
}

// Stores the cache connection and reopens the gateway's connection on it.
bool reopenOnCache(const SharedConnection &connection)
{
    if (!WriteConnectUdl(ClientCacheConnectionString()))
        return false;
    const ConnectionUse db = connection.Use();
    if (db->IsOpen())
        db->Close();
    return db->OpenStored();
}

// A REQ_QUERY to the server; true when answered with status 1.
bool serverQuery(const QString &sql, CGetData &reply, int binaryAsBuffers = 0)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Route = 0;
    request.BinaryAsBuffers = binaryAsBuffers;
    request.Sql = sql;
    return SendRequest(reply, request) == 1 && reply.Status == 1;
}

// Positions the record set on the first record whose column holds exactly the text; false when
// there is none. Values are compared, never put into a filter or statement.
bool findRecord(CADORecordset &records, const QString &column, const QString &value)
{
    if (records.GetRecordCount() < 1)
        return false;
    for (records.MoveFirst(); !records.IsEOF(); records.MoveNext())
        if (records.GetFieldText(column, kDecimals, kDateAndTime) == value)
            return true;
    return false;
}

enum class RowAction { None, Replace, Add };

// Whether the server's row (its time text) replaces the cache's record with the key, adds one, or
// leaves the cache as it is. A replace leaves the record set on the record.
RowAction rowAction(CADORecordset &records, const QString &column, const QString &key,
                    const QString &serverTime)
{
    const QDateTime time = ReadLastTime(serverTime);
    if (!time.isValid())
        return RowAction::None;
    if (!findRecord(records, column, key))
        return RowAction::Add;
    COleDateTime cached;
    if (records.IsFieldNull(QStringLiteral("ModifyTime"))
        || !records.GetFieldDate(QStringLiteral("ModifyTime"), cached) || !(cached.value() < time))
        return RowAction::None;
    return RowAction::Replace;
}

// One table of the cache compared with the server's list of it.
struct CachedTable {
    QString table;          // the cache table
    QString keyColumn;      // the column the server's rows are matched by
    QString keyElement;     // the list element holding that key
    QString listSql;        // the server's list
    QString cacheSql;       // the cache's record set
    QString statusText;     // progress text with the row's key (name)
    QString fetchElement;   // the list element that names the row to fetch
    QString fetchSql;       // the server's row, %1 the fetch element's number
    QString designColumn;   // the binary design column
    QString designElement;  // its element
    bool moduleRows = false;
};

// The cache is written through the gateway's connection, taken for each statement only: the
// server's answers are awaited, and their failures told, without it.
class CacheUpdater {
public:
    CacheUpdater(const SharedConnection &connection, const std::function<void(const QString &)> &status)
        : m_connection(connection), m_status(status)
    {
    }

    // One piece of work on the cache's connection.
    template <typename Work>
    auto withDb(Work work)
    {
        const ConnectionUse db = m_connection.Use();
        return work(*db);
    }

    // Brings the table up to date; false when the server's list was not received and compared.
    bool update(const CachedTable &t)
    {
        CGetData list;
        if (!serverQuery(t.listSql, list))
            return false;
        // The record set keeps its rows in memory: only its opening and its writes take the
        // connection.
        std::unique_ptr<CADORecordset> opened = withDb([&](CDbConnection &db) -> std::unique_ptr<CADORecordset> {
            auto records = std::make_unique<CADORecordset>(&db);
            return records->OpenQuery(t.cacheSql) ? std::move(records) : nullptr;
        });
        if (!opened)
            return false;
        CADORecordset &records = *opened;
        QList<ReplyRow> rows;
        if (!ReadReplyRows(list.DataXml, &rows))
            return false;
        for (const ReplyRow &row : std::as_const(rows)) {
            QString key = row.value(t.keyElement).text;
            if (t.moduleRows) {
                key = key.trimmed();
                if (!IsDecimalInteger(key))
                    continue;
            }
            const RowAction action =
                rowAction(records, t.keyColumn, key, row.value(QStringLiteral("MODIFYTIME")).text);
            if (action != RowAction::None)
                fetchRow(t, records, row, key, action);
            const QVariant markKey = t.moduleRows ? QVariant(key.toInt()) : QVariant(key);
            withDb([&](CDbConnection &db) {
                return ExecuteBound(db, QStringLiteral("Update %1 set DelSign=1 where %2=?").arg(t.table, t.keyColumn),
                                    {markKey});
            });
        }
        return true;
    }

    int errors = 0;

private:

    void fetchRow(const CachedTable &t, CADORecordset &records, const ReplyRow &listRow,
                  const QString &key, RowAction action)
    {
        if (m_status)
            m_status(t.statusText.arg(t.moduleRows ? listRow.value(QStringLiteral("NODENAME")).text : key));
        const QString fetchKey = listRow.value(t.fetchElement).text.trimmed();
        CGetData reply;
        QList<ReplyRow> rows;
        if (!IsDecimalInteger(fetchKey)
            || !serverQuery(t.fetchSql.arg(fetchKey.toInt()), reply, 1)
            || !ReadReplyRows(reply.DataXml, &rows)) {
            ++errors;
            return;
        }
        for (const ReplyRow &row : std::as_const(rows)) {
            if (action == RowAction::Replace)
                records.Edit();
            else if (!records.AddNew()) {
                ++errors;
                continue;
            }
            copyRow(t, records, row, reply);
            if (!withDb([&](CDbConnection &) { return records.Update(); })) {
                records.CancelUpdate();
                ++errors;
            }
        }
    }

    void copyRow(const CachedTable &t, CADORecordset &records, const ReplyRow &row,
                 const CGetData &reply)
    {
        auto copy = [&](const char *element, const char *column) {
            const auto cell = row.constFind(QString::fromLatin1(element));
            if (cell != row.constEnd())
                records.SetFieldText(cell->text, QString::fromLatin1(column));
        };
        bool withDesign = true;
        if (t.moduleRows) {
            copy("ID", "ID");
            copy("PARENTID", "ParentID");
            copy("NODENAME", "NodeName");
            const QString nodeType = row.value(QStringLiteral("NODETYPE")).text;
            records.SetFieldText(nodeType, QStringLiteral("NodeType"));
            copy("SHOWTYPE", "ShowType");
            withDesign = nodeType.trimmed().toInt() > 1;
        } else {
            copy("NAVIGATENAME", "NavigateName");
        }
        if (withDesign) {
            const QByteArray *bytes = ReplyBufferBytes(reply, row.value(t.designElement).bufIndex);
            if (bytes && !records.SetFieldBlob(t.designColumn, *bytes)) {
                ++errors;
                return; // the time stays old, so the next pass fetches the row again
            }
        }
        copy("MODIFYTIME", "ModifyTime");
    }

    SharedConnection m_connection;
    const std::function<void(const QString &)> &m_status;
};

const CachedTable kModules{
    QStringLiteral("Model"),
    QStringLiteral("ID"),
    QStringLiteral("ID"),
    QStringLiteral("select ID,NodeName,ModifyTime from model"),
    QStringLiteral("select ID,ParentID,NodeName,NodeType,ShowObject,ModifyTime,ShowType from model"),
    QStringLiteral("正在更新模块:%1"),
    QStringLiteral("ID"),
    QStringLiteral("select ID,ParentID,NodeName,NodeType,ShowType,ShowObject,ModifyTime from model "
                   "where ID=%1"),
    QStringLiteral("ShowObject"),
    QStringLiteral("SHOWOBJECT"),
    true,
};

const CachedTable kPanels{
    QStringLiteral("Navigate"),
    QStringLiteral("NavigateName"),
    QStringLiteral("NAVIGATENAME"),
    QStringLiteral("select AutoID,NavigateName,ModifyTime from Navigate"),
    QStringLiteral("select AutoID,NavigateName,Navigate,ModifyTime from Navigate"),
    QStringLiteral("正在更新面板:%1"),
    QStringLiteral("AUTOID"),
    QStringLiteral("select AutoID,NavigateName,Navigate,ModifyTime from Navigate where AutoID=%1"),
    QStringLiteral("Navigate"),
    QStringLiteral("NAVIGATE"),
    false,
};

struct CacheState {
    QString name;
    QDateTime time;
};

CacheState readCacheState(CDbConnection &db)
{
    CacheState state{QString(), kEmptyDate};
    CADORecordset system(&db);
    if (!system.OpenQuery(QStringLiteral("select AutoID,LastTime,MainWndCaption from System"))
        || system.GetRecordCount() < 1)
        return state;
    system.MoveFirst();
    system.GetFieldString(QStringLiteral("MainWndCaption"), state.name);
    COleDateTime time;
    if (!system.IsFieldNull(QStringLiteral("LastTime")) && system.GetFieldDate(QStringLiteral("LastTime"), time)
        && time.value().isValid())
        state.time = time.value();
    return state;
}

// The cache's own row of System: the design-change time it now holds and the system's name.
bool storeCacheState(CDbConnection &db, const QDateTime &time, const QString &name)
{
    CADORecordset system(&db);
    if (!system.OpenQuery(QStringLiteral("select AutoID,LastTime,MainWndCaption from System")))
        return false;
    if (system.GetRecordCount() > 0) {
        system.MoveFirst();
        system.Edit();
    } else if (!system.AddNew()) {
        return false;
    }
    const bool written = (time.isValid() ? system.SetFieldDate(QStringLiteral("LastTime"), COleDateTime(time))
                                         : system.SetFieldNull(QStringLiteral("LastTime")))
        && system.SetFieldString(QStringLiteral("MainWndCaption"), name);
    if (written && system.Update())
        return true;
    system.CancelUpdate();
    return false;
}

} // namespace

bool ClientCacheUpdate::Run()
{
    if (g_nNetSign != 1)
        return true;
    // The gateway's connection is taken for each piece of the work; the boxes, the server's
    // answers and the progress texts come between them.
    const SharedConnection connection = gateway.Shared();
    bool onCache = false;
    {
        const ConnectionUse db = connection.Use();
        onCache = db->IsOpen() && IsAccessConnection(db->GetConnectionString());
    }
    // The gateway's database must be the cache; another stored connection is replaced by it.
    if (!onCache) {
        const QString path = cachePath();
        if (QFile::exists(path)) {
            if (!reopenOnCache(connection)) {
                QFile::remove(path);
                platform::prompt().messageBox(nullptr, QStringLiteral("连接本地数据库失败,请重新启动本软件"),
                                              QStringLiteral("提示"), platform::MB_OK);
                return false;
            }
        } else if (!CreateAccessDatabase(path) || !reopenOnCache(connection)) {
            return true; // no cache this time; the requests of this session go to the server
        }
    }

    CacheState cache;
    {
        const ConnectionUse db = connection.Use();
        cache = readCacheState(*db);
        if (!g_strMainCaption.isEmpty() && g_strMainCaption != cache.name) {
            db->Execute(QStringLiteral("delete from model"));
            db->Execute(QStringLiteral("delete from Navigate"));
            cache.time = kEmptyDate;
            // The emptied copy also loses its time, so that a pass that fails now is repeated.
            ExecuteBound(*db, QStringLiteral("Update System set MainWndCaption=?,LastTime=null"),
                         {g_strMainCaption});
        }
    }
    if (designTime.isValid() && designTime <= cache.time)
        return true;

    if (status)
        status(QStringLiteral("正在更新客户端"));
    {
        // A column left from an interrupted pass keeps its marks: they are cleared first, so
        // that a row the server no longer has cannot pass for one it still has.
        const ConnectionUse db = connection.Use();
        for (const CachedTable *t : {&kModules, &kPanels}) {
            db->Execute(QStringLiteral("Alter table %1 add column DelSign int").arg(t->table));
            db->Execute(QStringLiteral("Update %1 set DelSign=0").arg(t->table));
        }
    }
    CacheUpdater updater(connection, status);
    for (const CachedTable *t : {&kModules, &kPanels}) {
        if (updater.update(*t))
            connection.Use()->Execute(
                QStringLiteral("Delete from %1 where DelSign<>1 or DelSign is null").arg(t->table));
        else
            ++updater.errors;
    }
    {
        const ConnectionUse db = connection.Use();
        for (const CachedTable *t : {&kModules, &kPanels})
            db->Execute(QStringLiteral("Alter table %1 drop column DelSign").arg(t->table));
        if (updater.errors == 0)
            storeCacheState(*db, designTime, g_strMainCaption);
    }
    if (status)
        status(QString());
    return true;
}

QString ClientCacheConnectionString()
{
    return QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source=%1;Persist Security Info=False")
        .arg(CDataGateway::kCacheFile);
}
