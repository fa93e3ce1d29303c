#include "foundation/StartupText.h"

#include "platform/InterfaceThread.h"
#include "foundation/NumberText.h"
#include "foundation/WindowMessages.h"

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
    auto post = [number, text] {
        QObject *main = startupTextTargets().mainWindow;
        if (!main)
            return;
        char *copy = ToMultiByte(text.isNull() ? QLatin1String("") : text, nullptr);
        PostMessage(main, WM_SETPOS, WPARAM(copy), LPARAM(number), [copy] { delete[] copy; });
    };
    if (platform::IsInterfaceThread())
        post();
    else
        platform::PostToInterfaceThread(post);
}

QString TakeStartupText(WPARAM wParam)
{
    char *copy = reinterpret_cast<char *>(wParam);
    const QString text = FromMultiByte(copy);
    delete[] copy;
    return text;
}
