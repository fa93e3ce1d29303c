#pragma once
// Which stored design a designer opened, so that a save stores over exactly that design: the
// version of a design is a digest of its stored bytes. A design save (REQ_EDIT_MODEL_NODE or
// REQ_EDIT_NAVIGATE, update) carries the version its designer opened in CSendData::Text5; the
// data service stores it only while the stored design is still of that version, and answers the
// version it stored in CGetData::Text10. When another save came in between, the save is refused
// (DesignChangedReply) with the stored version in Text10: the designer decides, and saving over
// it knowingly sends that version. An empty Text5 stores without the check (a node's rename).
// Text5 may name several versions, separated by ';': the design is stored while it is of any of
// them (after a save whose reply was lost, the one opened and the one that save sent).
#include <QByteArray>
#include <QString>

class CDbConnection;
class CGetData;
class CSendData;

// CGetData::Reserved2 of a save refused because another save came in since the design was opened.
inline constexpr int kDesignChangedSinceOpened = 1;

// The version of the stored bytes of a design (no design: empty bytes).
QString DesignVersion(const QByteArray &stored);

// The version the design a save request carries (its SHOWOBJECT or NAVIGATE item) has once it
// is stored; empty when the request carries none.
QString SentDesignVersion(const CSendData &request);

// The versions a save may store over after one that sent sentVersion ended with its outcome
// unknown: the ones it was sent over and, when the save carried a design, the one it sent.
QString VersionsAfterUnknownSave(const QString &versions, const QString &sentVersion);

// Whether the reply is the refusal of a design save that another save came before.
bool IsDesignChangedReply(const CGetData &reply);

// Inside the save's transaction: the version of the design stored in the column of the row of
// table whose integer key column is key (locked on PostgreSQL until the transaction ends). False
// when the row cannot be read; *missing (when given) says whether because there is none.
bool StoredDesignVersion(CDbConnection &db, const QString &table, const QString &keyColumn,
                         int key, const QString &designColumn, QString *version, bool *missing = nullptr);

// The refusal of a design save whose row is gone (another designer deleted the node or panel).
QString DesignGoneText();

// Inside the save's transaction, before the store: true when base is empty or the stored design
// is still of a version base names; otherwise the reply is the refusal (Status 0, its text, the stored
// version in Text10; for a row that is gone, DesignGoneText) and false.
bool DesignStillAsOpened(CDbConnection &db, const QString &table, const QString &keyColumn, int key,
                         const QString &designColumn, const QString &base, CGetData &reply);
