#pragma once
// Which stored design a designer opened, so that a save stores over exactly that design: the
// version of a design is a digest of its stored bytes. A design save (REQ_EDIT_MODEL_NODE or
// REQ_EDIT_NAVIGATE, update) carries the version its designer opened in CSendData::Text5; the
// data service stores it only while the stored design is still of that version, and answers the
// version it stored in CGetData::Text10. When another save came in between, the save is refused
// (DesignChangedReply) with the stored version in Text10: the designer decides, and saving over
// it knowingly sends that version. An empty Text5 stores without the check (a node's rename).
#include <QByteArray>
#include <QString>

class CDbConnection;
class CGetData;

// CGetData::Reserved2 of a save refused because another save came in since the design was opened.
inline constexpr int kDesignChangedSinceOpened = 1;

// The version of the stored bytes of a design (no design: empty bytes).
QString DesignVersion(const QByteArray &stored);

// Whether the reply is the refusal of a design save that another save came before.
bool IsDesignChangedReply(const CGetData &reply);

// Inside the save's transaction: the version of the design stored in the column of the row of
// table whose integer key column is key (locked on PostgreSQL until the transaction ends). False
// when the row cannot be read.
bool StoredDesignVersion(CDbConnection &db, const QString &table, const QString &keyColumn,
                         int key, const QString &designColumn, QString *version);

// Inside the save's transaction, before the store: true when base is empty or the stored design
// is still of version base; otherwise the reply is the refusal (Status 0, its text, the stored
// version in Text10) and false.
bool DesignStillAsOpened(CDbConnection &db, const QString &table, const QString &keyColumn, int key,
                         const QString &designColumn, const QString &base, CGetData &reply);
