#pragma once
// The lock by which a running lumo-sms claims the program folder it serves: a record lock on the
// file Assist/SMS/lumo-sms.lock of the folder, held while the program runs and dropped by the
// system when it ends, however it ends. "The modem service runs" means that a lumo-sms serves this
// folder, whatever copies serve other folders on the same host.
#include <QString>

// The lock file of the program folder.
QString SmsServiceLockPath(const QString &home);

// The process id of the lumo-sms that serves the folder; 0 when none does. (A process asking
// about a folder it holds itself always gets 0, and would drop its own lock by asking.)
qint64 SmsServiceOf(const QString &home);

class SmsServiceLock {
public:
    SmsServiceLock() = default;
    // Gives the folder free again.
    ~SmsServiceLock();
    SmsServiceLock(const SmsServiceLock &) = delete;
    SmsServiceLock &operator=(const SmsServiceLock &) = delete;

    // Claims the folder for this process; false with the reason in *error when another process
    // serves it or the lock file cannot be made.
    bool Take(const QString &home, QString *error);

private:
    int m_fd = -1;
};
