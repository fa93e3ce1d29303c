#include "foundation/StartupText.h"

#include "platform/InterfaceThread.h"
#include "foundation/NumberText.h"
#include "foundation/WindowMessages.h"

#include <atomic>

namespace {

// How many status texts have been sent; a progress text posted before the latest one is stale.
std::atomic<quint64> sentTexts{0};

} // namespace

StartupTextTargets &startupTextTargets()
{
    static StartupTextTargets targets;
    return targets;
}

void SendStartupText(const QString &text)
{
    SendStartupTextEx(0, text);
}

// The targets are window pointers of the interface thread: they are read there only.
void SendStartupTextEx(int number, const QString &text)
{
    ++sentTexts;
    platform::CallOnInterfaceThread([&] {
        QObject *main = startupTextTargets().mainWindow;
        if (!main)
            return;
        QObject *login = startupTextTargets().loginWindow;
        QObject *target = login ? login : main;
        char *copy = ToMultiByte(text.isNull() ? QLatin1String("") : text, nullptr);
        // The receiver frees the copy (TakeStartupText).
        SendMessage(target, WM_SETRANGE, WPARAM(copy), LPARAM(number));
    });
}

void PostProgressText(int number, const QString &text)
{
    // A synchronous request's transfer texts are handled only after its outcome was sent: a text
    // that arrives after a newer status text would stand in its place, so it only moves the bar.
    const quint64 sentBefore = sentTexts.load();
    platform::PostToInterfaceThread([number, text, sentBefore] {
        QObject *main = startupTextTargets().mainWindow;
        if (!main)
            return;
        const bool stale = sentTexts.load() != sentBefore;
        char *copy = ToMultiByte(stale || text.isNull() ? QLatin1String("") : text, nullptr);
        // The receiver frees the copy (TakeStartupText).
        SendMessage(main, WM_SETPOS, WPARAM(copy), LPARAM(number));
    });
}

QString TakeStartupText(WPARAM wParam)
{
    char *copy = reinterpret_cast<char *>(wParam);
    const QString text = FromMultiByte(copy);
    delete[] copy;
    return text;
}
