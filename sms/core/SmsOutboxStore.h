#pragma once
// lumo-sms's side of the outbox database (a SQLite file made by CreateSmsOutboxIfMissing): lists
// the queued messages, removes a sent one and moves a failed one to badoutbox with its reason.
#include "platform/db/AdoConnection.h"

#include <QList>
#include <QString>

#include <memory>

struct QueuedSms {
    qint64 id = 0;
    QString number;
    QString text;
};

class SmsOutboxStore {
public:
    bool Open(const QString &path, QString *error);
    // The queued messages in queue order; false on a database error.
    bool Queued(QList<QueuedSms> *messages, QString *error);
    bool RemoveSent(const QueuedSms &message, QString *error);
    // Records the message in badoutbox with the reason and the time and removes it from OutBox,
    // in one transaction.
    bool MoveToFailed(const QueuedSms &message, const QString &reason, QString *error);

private:
    std::shared_ptr<adodb::AdoConnection> m_connection = std::make_shared<adodb::AdoConnection>();
};
