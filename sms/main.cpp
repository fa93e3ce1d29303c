// lumo-sms: sends the queued text messages of the outbox through a GSM modem.
#include "platform/ProgramDir.h"
#include "sms/outbox/SmsOutboxFile.h"
#include "sms/outbox/SmsServiceLock.h"
#include "sms/core/SmsSender.h"
#include "sms/core/SmsSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// SIGTERM and SIGINT end the service between two messages: the flag is read before each message,
// the pipe wakes the wait between two passes.
std::atomic<bool> g_stopRequested{false};
// Read end, then write end; -1 until installStopHandlers makes the pipe.
int g_stopPipe[2] = {-1, -1};

// Runs in signal context, so it keeps to a lock-free flag and write(), which is allowed there. The
// flag is set before the byte goes out, so whoever the byte wakes finds it set.
void onStopSignal(int)
{
    g_stopRequested = true;
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(g_stopPipe[1], &wake, 1);
}

bool installStopHandlers()
{
    // The pipe must exist before the handlers are registered, because they write to it. O_NONBLOCK
    // keeps a handler from hanging on a full pipe.
    if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted reads and writes carry on after the handler. poll() is not restarted by
    // this flag and returns EINTR, which waitForStop handles.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

// Waits up to the time; true when a stop was asked for.
bool waitForStop(int milliseconds)
{
    // A signal between the check of the flag and poll() is not missed: its byte is already in the
    // pipe, and as nothing drains the pipe, poll() returns at once. After EINTR the flag is looked
    // at again; if it is not set, the full wait starts anew.
    pollfd wake{g_stopPipe[0], POLLIN, 0};
    while (!g_stopRequested && ::poll(&wake, 1, milliseconds) < 0 && errno == EINTR) {
    }
    return g_stopRequested;
}

// What each pass did. A failure that repeats pass after pass (no modem on the port) is written
// once, and again only after something else happened.
class PassReport {
public:
    // Three passes failing with the same text print it once. If the next pass sends a message,
    // m_lastError is cleared and the same failure is printed again later. A good pass over an
    // empty queue prints nothing and clears nothing.
    void Write(const SmsPassResult &pass)
    {
        if (pass.sent || pass.failed || pass.unknown) {
            std::printf("lumo-sms: %d sent, %d failed, %d unknown\n", pass.sent, pass.failed, pass.unknown);
            std::fflush(stdout);
            // Cleared before the check below, so a pass that handled messages and also failed
            // shows its error even when it repeats the last one.
            m_lastError.clear();
        }
        if (!pass.ok && pass.error != m_lastError) {
            std::fprintf(stderr, "lumo-sms: %s\n", qPrintable(pass.error));
            m_lastError = pass.error;
        }
    }

private:
    QString m_lastError;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Text-message modem service"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("home"), QStringLiteral("Program folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Serial device of the modem."),
                      QStringLiteral("device")});
    parser.addOption({QStringLiteral("baud"), QStringLiteral("Baud rate of the port."),
                      QStringLiteral("rate")});
    parser.addOption({QStringLiteral("charset"), QStringLiteral("UCS2 or GBK."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("poll"), QStringLiteral("Milliseconds between outbox passes."),
                      QStringLiteral("ms")});
    parser.addOption({QStringLiteral("once"), QStringLiteral("Send what is queued, then end.")});
    parser.addOption({QStringLiteral("create-outbox"),
                      QStringLiteral("Create the outbox when it is missing, then end.")});
    parser.process(app);

    // Made absolute so that the paths built from it no longer depend on the working directory.
    const QString home = QDir(parser.isSet(QStringLiteral("home")) ? parser.value(QStringLiteral("home"))
                                                                    : GetProgramDir())
                             .absolutePath();
    SmsSettings settings = ReadSmsSettings(home);
    if (parser.isSet(QStringLiteral("port")))
        settings.port = parser.value(QStringLiteral("port"));
    if (parser.isSet(QStringLiteral("baud")))
        settings.baudRate = parser.value(QStringLiteral("baud")).toInt();
    // The option bypasses ReadSmsSettings, so its capitals are made here again: "gbk" must become
    // "GBK" for RunSmsPass to recognise it.
    if (parser.isSet(QStringLiteral("charset")))
        settings.charset = parser.value(QStringLiteral("charset")).toUpper();
    if (parser.isSet(QStringLiteral("poll")))
        settings.pollMilliseconds = parser.value(QStringLiteral("poll")).toInt();

    // Handled before the lock is taken, so it also works while another lumo-sms serves the folder.
    if (parser.isSet(QStringLiteral("create-outbox"))) {
        QString error;
        if (!CreateSmsOutboxIfMissing(settings.outboxPath(), &error)) {
            std::fprintf(stderr, "lumo-sms: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    // One lumo-sms per program folder: two would send the same queued message twice.
    SmsServiceLock lock;
    QString error;
    // Taken before any pass, so a second instance ends without touching the modem. The lock is a
    // local of main and is therefore held over all passes until main returns.
    if (!lock.Take(home, &error)) {
        std::fprintf(stderr, "lumo-sms: %s\n", qPrintable(error));
        return 1;
    }
    if (!installStopHandlers()) {
        std::fprintf(stderr, "lumo-sms: cannot install the stop handlers\n");
        return 1;
    }
    const auto stopRequested = [] { return g_stopRequested.load(); };
    PassReport report;
    if (parser.isSet(QStringLiteral("once"))) {
        const SmsPassResult pass = RunSmsPass(settings, stopRequested);
        report.Write(pass);
        // The exit status follows pass.ok: messages that failed or stayed unknown but were moved
        // to badoutbox still give 0.
        return pass.ok ? 0 : 1;
    }
    // The lower limit also catches unusable settings: a PollInterval that is no number arrives as
    // 0 and becomes 100, and a negative one, which poll() would take as a wait without end,
    // becomes 100 too.
    const int pollMilliseconds = qMax(100, settings.pollMilliseconds);
    while (!g_stopRequested) {
        report.Write(RunSmsPass(settings, stopRequested));
        if (waitForStop(pollMilliseconds))
            break;
    }
    return 0;
}
