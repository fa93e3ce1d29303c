/*
 * Takes the queue through the modem and settles each outcome in the store before the next message
 * is sent. The queue is read once at the start, so a message added during the pass waits for the
 * next one.
 */
#include "sms/core/SmsSender.h"

#include "sms/core/GsmModem.h"
#include "sms/core/SmsOutboxStore.h"
#include "sms/outbox/SmsOutboxFile.h"

SmsPassResult RunSmsPass(const SmsSettings &settings, const std::function<bool()> &stopRequested)
{
    SmsPassResult pass;
    SmsOutboxStore store;
    QList<QueuedSms> queued;
    // The chain stops at the first step that fails, so pass.error holds that step's text.
    if (!CreateSmsOutboxIfMissing(settings.outboxPath(), &pass.error)
        || !store.Open(settings.outboxPath(), &pass.error) || !store.Queued(&queued, &pass.error)) {
        pass.ok = false;
        return pass;
    }
    // An empty queue counts as a good pass and the serial port is not opened for it.
    if (queued.isEmpty())
        return pass;
    // The comparison is exact: "gbk" in small letters would select UCS2, so the settings must
    // arrive in capitals.
    GsmModem modem(settings.port, settings.baudRate,
                   settings.charset == QLatin1String("GBK") ? GsmModem::Charset::Gbk
                                                            : GsmModem::Charset::Ucs2,
                   settings.replyMilliseconds);
    // Without a modem the messages stay queued for the next pass.
    if (!modem.Open(&pass.error)) {
        pass.ok = false;
        return pass;
    }
    for (const QueuedSms &message : queued) {
        if (stopRequested && stopRequested())
            break;
        // A modem that stopped answering ends the pass: the rest stay queued for the next one.
        if (!modem.IsOpen()) {
            pass.ok = false;
            pass.error = QStringLiteral("调制解调器无应答");
            break;
        }
        QString reason;
        switch (modem.Send(message.number, message.text, &reason)) {
        case GsmModem::Outcome::Sent:
            ++pass.sent;
            // A store error does not end the loop: the message still counts as sent, and
            // pass.error holds the text of the latest error.
            if (!store.RemoveSent(message, &pass.error))
                pass.ok = false;
            break;
        case GsmModem::Outcome::Unknown:
            ++pass.unknown;
            if (!store.MoveToFailed(message, reason, &pass.error))
                pass.ok = false;
            break;
        case GsmModem::Outcome::Failed:
            ++pass.failed;
            if (!store.MoveToFailed(message, reason, &pass.error))
                pass.ok = false;
            break;
        }
    }
    modem.Close();
    return pass;
}
