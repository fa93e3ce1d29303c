#pragma once
// The data service's side of the text-message modem service: the outbox database (a SQLite file
// that the modem service lumo-sms serves; made here too when missing), starting that program when
// a message is queued and it does not run, queueing one text for a list of numbers, and the
// text-message rules of controls that the record saves run.
#include "foundation/SafeLiteral.h"

#include <QList>
#include <QString>
#include <QStringList>

class CLocalDataService;
class SmsServiceStarter;

// The outbox and the modem service program under the program folder.
inline constexpr const char *kSmsOutboxFile = "\\Assist\\SMS\\Data.mdb";
inline constexpr const char *kSmsOutboxConnection =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Engine Type=5";
inline constexpr const char *kSmsServerFile = "lumo-sms";
// The insert of one queued message: number and text are bound.
inline constexpr const char *kOutboxInsert = "Insert into OutBox(Mbno,Msg,Report) values(?,?,0)";

// Starts the modem service program for the program folder through the service's starter
// (SmsServiceStarter::EnsureRunning) unless a copy serves the folder; false with the reason in
// *error when it does not run and its file is missing or does not start.
bool EnsureSmsServerRunning(CLocalDataService &service, QString *error = nullptr);
// Starts the modem service for the program folder home (through starter) when its outbox holds
// messages waiting to be sent: what was queued while no lumo-sms ran (before a server's restart)
// is sent without waiting for another message. True when nothing waits or the service runs; false
// with the reason in *error.
bool ServeWaitingOutbox(SmsServiceStarter &starter, const QString &home, QString *error = nullptr);
// Opens the outbox connection unless it is open, making the outbox file first when it is missing
// (a fresh program folder); false with the reason in *error when it cannot be opened.
bool OpenSmsOutbox(CLocalDataService &service, QString *error = nullptr);
// Queues one message on the open outbox; false when the insert failed.
bool InsertOutboxRow(CLocalDataService &service, const QString &number, const QString &text);

struct QueuedText {
    QString number;
    QString text;
};
// Queues the messages on the open outbox in one transaction: all of them, or none and false with
// the database's text in *error.
bool QueueOutboxRows(CLocalDataService &service, const QList<QueuedText> &messages, QString *error);

// Queues text for every number of the list (SplitSmsNumbers). 1 when every message was queued;
// 0 with the reason in *error when the list holds no number or a number the modem cannot take
// (IsValidSmsNumber), the outbox does not open, the modem service program is missing or does not
// start, or an insert fails; then nothing is queued.
int SendSmsThroughOutbox(CLocalDataService &service, const QString &numbers, const QString &text,
                         QString *error = nullptr);

// Queues the messages (the outbox opened and the modem service started first); an empty list
// queues nothing and succeeds. False with the reason in *error; then nothing is queued.
bool QueueSmsMessages(CLocalDataService &service, const QList<QueuedText> &messages, QString *error);

// The messages of the text-message rules of one control for one saved record (moment 5 add,
// 6 update, 7 delete), not queued yet: the save queues them once its unit committed. The
// documents are key/value documents of the submitted and the stored record (the record before
// the change of an update, or before a delete), whose phone field gives the numbers. "?name"
// takes the submitted value, else the field of saved (the record as saved); "~name" the stored
// record's. Saves of system tables never send messages. Each rule stands by itself: a rule
// without numbers, or whose template holds a reference without a value, is not sent; it is
// logged and its notice added to notices (the save's reply shows them).
QList<QueuedText> SmsRuleMessages(CLocalDataService &service, const QString &windowId,
                                  const QString &controlName, int moment, const QString &submitted,
                                  const QString &stored, const QString &tableName,
                                  const ReferenceLookup &saved = {}, QStringList *notices = nullptr);

// SmsRuleMessages queued at once (QueueSmsMessages); a queueing that fails is logged and its
// reason added to notices. False when it failed.
bool RunSmsRules(CLocalDataService &service, const QString &windowId, const QString &controlName,
                 int moment, const QString &submitted, const QString &stored,
                 const QString &tableName, const ReferenceLookup &saved = {},
                 QStringList *notices = nullptr);
