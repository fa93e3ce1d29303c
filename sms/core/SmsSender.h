#pragma once
// One pass of lumo-sms over the outbox: every queued message is sent through the modem; a sent
// message leaves OutBox, a failed one moves to badoutbox with the reason and the time.
#include "sms/core/SmsSettings.h"

#include <QString>

#include <functional>

struct SmsPassResult {
    int sent = 0;
    int failed = 0;
    bool ok = true;  // false when the outbox or the modem could not be used; rows stay queued
    QString error;
};

// stopRequested, when given, is asked before each message: once it says yes, the rest stay queued.
SmsPassResult RunSmsPass(const SmsSettings &settings, const std::function<bool()> &stopRequested = {});
