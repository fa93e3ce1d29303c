#pragma once
// One pass of lumo-sms over the outbox: every queued message is sent through the modem; a sent
// message leaves OutBox, a failed one moves to badoutbox with the reason and the time, and so does
// one whose outcome the modem left unknown (SmsOutcomeUnknownReason). A modem that stops answering
// ends the pass; the messages not tried stay queued.
#include "sms/core/SmsSettings.h"

#include <QString>

#include <functional>

struct SmsPassResult {
    int sent = 0;
    int failed = 0;
    int unknown = 0; // went to the modem without an answer
    bool ok = true;  // false when the outbox or the modem could not be used; rows stay queued
    QString error;
};

// stopRequested, when given, is asked before each message: once it says yes, the rest stay queued.
SmsPassResult RunSmsPass(const SmsSettings &settings, const std::function<bool()> &stopRequested = {});
