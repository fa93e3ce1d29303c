/*
 * Reads, saves, lists and deletes the navigation panels of the Navigate table. ReadPanelByName
 * runs a bound statement on a database connection; the other functions send request objects and
 * judge the reply. A panel's item tree is stored as one serialized object, and the version
 * computed from those bytes is what SavePanelOver works with. When the reply to an insert is lost,
 * the version it leaves behind can be given to StoredPanelOfVersion to find out whether the panel
 * was stored.
 */
#include "navigation/NavigatePanelStore.h"

#include "data/BoundStatement.h"
#include "data/CDbConnection.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/DesignVersion.h"
#include "data/KeyValueItems.h"
#include "data/ObjectArchive.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/SafeLiteral.h"

#include <QDateTime>

namespace {

enum NavigateEdit { kDeletePanel = 0, kInsertPanel = 1, kUpdatePanel = 2 };

// Null for an empty column, so a panel can be found and still have no root; callers must test
// both.
std::unique_ptr<CDlgFile1> rootFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    return ObjectAs<CDlgFile1>(BytesToObject(bytes));
}

// Sets the command itself, so callers fill in only Param, KeyValue and Contents. Success needs
// both a completed exchange and Status 1 in the reply.
bool sendNavigateEdit(CSendData &request, CGetData &reply)
{
    request.Command = REQ_EDIT_NAVIGATE;
    return SendRequest(reply, request) == 1 && reply.Status == 1;
}

} // namespace

bool QueryRows(const QString &sql, QList<ReplyRow> *rows, int binaryAsBuffers, CGetData *reply)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.BinaryAsBuffers = binaryAsBuffers;
    request.Sql = sql;
    CGetData own;
    // A caller that wants binary columns must pass its own reply: the rows hold only buffer
    // indexes, and the buffers would vanish with the local one.
    CGetData &answer = reply ? *reply : own;
    return SendRequest(answer, request) == 1 && answer.Status == 1 && ReadReplyRows(answer.DataXml, rows);
}

StoredPanel ReadPanelByName(CDbConnection &db, const QString &name)
{
    StoredPanel panel;
    adodb::QueryResult result;
    // An empty name selects all panels, and the one with the lowest AutoID is taken. Otherwise the
    // name travels as a bound parameter and needs no quoting.
    const bool read = name.isEmpty()
        ? QueryBound(db, QStringLiteral("select AutoID,NavigateName,Navigate from Navigate order by AutoID"),
                     {}, result)
        : QueryBound(db,
                     QStringLiteral("select AutoID,NavigateName,Navigate from Navigate "
                                    "where NavigateName=? order by AutoID"),
                     {name}, result);
    // A failed read and a missing panel look the same to the caller: found stays false.
    if (!read || result.rows.isEmpty())
        return panel;
    const adodb::Row &row = result.rows.first();
    panel.found = true;
    panel.autoId = row.value(0).toInt();
    panel.name = row.value(1).toString();
    panel.root = rootFromBytes(row.value(2).toByteArray());
    // A null column counts as empty bytes, as it does in ReadPanelById, so both ways of reading
    // give the same version for it.
    panel.version = DesignVersion(adodb::IsDbEmptyOrNull(row.value(2)) ? QByteArray() : row.value(2).toByteArray());
    return panel;
}

StoredPanel ReadPanelById(int autoId)
{
    StoredPanel panel;
    CGetData reply;
    QList<ReplyRow> rows;
    // The 1 asks for binary columns as buffers of the reply, from which ReplyBufferBytes fetches
    // the panel below.
    if (!QueryRows(QStringLiteral("select AutoID,NavigateName,Navigate from Navigate where AutoID=%1").arg(autoId),
                   &rows, 1, &reply)
        || rows.isEmpty())
        return panel;
    const ReplyRow &row = rows.first();
    panel.found = true;
    panel.autoId = row.value(QStringLiteral("AUTOID")).text.toInt();
    panel.name = row.value(QStringLiteral("NAVIGATENAME")).text;
    const QByteArray *bytes = ReplyBufferBytes(reply, row.value(QStringLiteral("NAVIGATE")).bufIndex);
    if (bytes)
        panel.root = rootFromBytes(*bytes);
    panel.version = DesignVersion(bytes ? *bytes : QByteArray());
    return panel;
}

namespace {

// Builds the request both save functions share. A negative autoId means a new panel: -1 gives an
// insert without KeyValue, while 7 gives an update with KeyValue "7". 0 already counts as a stored
// id.
CSendData panelSave(const CDlgFile1 &root, const QString &name, int autoId)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    CSendData request;
    request.Command = REQ_EDIT_NAVIGATE;
    request.Param = autoId < 0 ? kInsertPanel : kUpdatePanel;
    if (autoId >= 0)
        request.KeyValue = QString::number(autoId);
    request.Contents = KeyValueDocument({{QStringLiteral("NAVIGATENAME"), name},
                                         {QStringLiteral("NAVIGATE"), ObjectToBase64(root)},
                                         {QStringLiteral("ModifyTime"), now}});
    return request;
}

// The server returns a new panel's id as text in FileName. An update keeps its id, and text that
// is not a number leaves *autoId unchanged.
void takeNewId(const CSendData &request, const CGetData &reply, int *autoId)
{
    bool ok = false;
    const int newId = reply.FileName.toInt(&ok);
    if (request.Param == kInsertPanel && ok)
        *autoId = newId;
}

} // namespace

bool SavePanel(const CDlgFile1 &root, const QString &name, int *autoId, bool *failureShown)
{
    CSendData request = panelSave(root, name, *autoId);
    CGetData reply;
    if (!sendNavigateEdit(request, reply)) {
        // Written only on failure, so the caller should initialise its flag; SavePanelOver sets
        // its own on every call and needs a valid pointer.
        if (failureShown)
            *failureShown = ReplyFailureShown(reply);
        return false;
    }
    takeNewId(request, reply, autoId);
    return true;
}

DesignSaveEnd SavePanelOver(QObject *owner, const CDlgFile1 &root, const QString &name, int *autoId,
                            QString *version, bool *failureShown)
{
    CSendData request = panelSave(root, name, *autoId);
    const bool insert = request.Param == kInsertPanel;
    // A new panel has no stored version to be compared with, so one left from an earlier panel
    // must not go out with the insert.
    if (insert)
        version->clear();
    CGetData reply;
    const DesignSaveEnd end = SendDesignSave(owner, request, version, reply);
    if (end == DesignSaveEnd::Saved)
        takeNewId(request, reply, autoId);
    // A new panel whose reply was lost keeps the version it sent: the next save looks for it.
    if (end == DesignSaveEnd::OutcomeUnknown && insert)
        *version = SentDesignVersion(request);
    *failureShown = end == DesignSaveEnd::Failed && ReplyFailureShown(reply);
    return end;
}

// Returns the id of the panel with this name whose stored bytes have the given version, or -1. An
// empty version is refused before the query, and a failed query also gives -1, so -1 alone does
// not prove that the panel is absent.
int StoredPanelOfVersion(const QString &name, const QString &version)
{
    CGetData reply;
    QList<ReplyRow> rows;
    if (version.isEmpty()
        || !QueryRows(QStringLiteral("select AutoID,Navigate from Navigate where NavigateName=%1 order by AutoID")
                          .arg(SqlStringLiteral(name)),
                      &rows, 1, &reply))
        return -1;
    // Several panels may share the name, so each one's version is compared; among equal ones the
    // lowest AutoID wins.
    for (const ReplyRow &row : std::as_const(rows)) {
        const QByteArray *bytes = ReplyBufferBytes(reply, row.value(QStringLiteral("NAVIGATE")).bufIndex);
        if (DesignVersion(bytes ? *bytes : QByteArray()) == version)
            return row.value(QStringLiteral("AUTOID")).text.toInt();
    }
    return -1;
}

QStringList StoredPanelNames(int exceptAutoId)
{
    QList<ReplyRow> rows;
    QStringList names;
    // A failed query gives an empty list, just as an empty table does.
    if (!QueryRows(QStringLiteral("select AutoID,NavigateName from Navigate"), &rows))
        return names;
    for (const ReplyRow &row : std::as_const(rows))
        if (row.value(QStringLiteral("AUTOID")).text.toInt() != exceptAutoId)
            names << row.value(QStringLiteral("NAVIGATENAME")).text;
    return names;
}

bool DeletePanel(int autoId)
{
    // A delete carries only the id and no contents; sendNavigateEdit adds the command.
    CSendData request;
    request.Param = kDeletePanel;
    request.KeyValue = QString::number(autoId);
    CGetData reply;
    return sendNavigateEdit(request, reply);
}
