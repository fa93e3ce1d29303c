#pragma once
// Reading and writing the stored navigation panels (table Navigate: AutoID, NavigateName, the
// archived root record in Navigate, ModifyTime). A panel's root record holds the panel size and
// start page; its children are the items in order.
#include "data/DesignSaveRoad.h"
#include "data/ReplyRows.h"

#include <QString>
#include <QStringList>

#include <memory>

class CDbConnection;
class CDlgFile1;
class CGetData;

// A REQ_QUERY through the request road and its rows; false when it failed. reply (when given)
// keeps the reply, whose buffers the rows may name.
bool QueryRows(const QString &sql, QList<ReplyRow> *rows, int binaryAsBuffers = 0,
               CGetData *reply = nullptr);

struct StoredPanel {
    int autoId = -1;
    QString name;
    std::unique_ptr<CDlgFile1> root; // null when there was no row or the archive is damaged
    bool found = false;              // a row was read
    QString version;                 // the version of the stored panel (DesignVersion.h)
};

// Through the database connection: the first row (by AutoID) with the name, or the first row
// of the table for an empty name. The name is bound, never put into the statement. A damaged
// archive is reported through the error sink and gives no root.
StoredPanel ReadPanelByName(CDbConnection &db, const QString &name);
// Through the request road (REQ_QUERY with binary columns as reply buffers).
StoredPanel ReadPanelById(int autoId);

// Saves the root as the panel's row with REQ_EDIT_NAVIGATE: an insert for an autoId below 0, else
// an update of that row. True only for a reply of status 1; a new row's AutoID goes to *autoId.
// On a failure *failureShown (when given) tells whether the request road has already shown its
// reason in a box.
bool SavePanel(const CDlgFile1 &root, const QString &name, int *autoId, bool *failureShown = nullptr);
// The designer's save: an update stores over the panel of *version only and asks its designer
// (owner) when another save came in between (SendDesignSave); on Saved *version is the stored
// panel's, and a new row's AutoID goes to *autoId; *failureShown as SavePanel's. A new panel's
// save whose outcome is unknown leaves in *version the version it sent (*autoId stays).
DesignSaveEnd SavePanelOver(QObject *owner, const CDlgFile1 &root, const QString &name, int *autoId,
                            QString *version, bool *failureShown);
// The AutoID of the first stored panel of the name whose design is of the version, or -1 (none,
// or the request failed): after a new panel's save whose reply was lost, the panel it stored.
int StoredPanelOfVersion(const QString &name, const QString &version);
// The names of the stored panels but the one with the AutoID, through the request road.
QStringList StoredPanelNames(int exceptAutoId);
// Deletes the row with REQ_EDIT_NAVIGATE; true for status 1.
bool DeletePanel(int autoId);
