/*
 * Carries status texts to the start-up windows as heap copies inside window messages. Ownership of
 * a copy passes with its message, so the receiver must call TakeStartupText exactly once for it.
 */
#include "shell/core/StartupText.h"

#include "shell/core/NumberText.h"
#include "shell/core/WindowMessages.h"

StartupTextTargets &startupTextTargets()
{
    static StartupTextTargets targets;
    return targets;
}

void SendStartupText(const QString &text)
{
    SendStartupTextEx(0, text);
}

void SendStartupTextEx(int number, const QString &text)
{
    QObject *main = startupTextTargets().mainWindow;
    if (!main)
        return;
    QObject *login = startupTextTargets().loginWindow;
    // The login window is preferred, but without a main window nothing is sent at all.
    QObject *target = login ? login : main;
    char *copy = ToMultiByte(text.isNull() ? QLatin1String("") : text, nullptr);
    // The receiver frees the copy (TakeStartupText).
    SendMessage(target, WM_SETRANGE, WPARAM(copy), LPARAM(number));
}

void PostProgressText(int number, const QString &text)
{
    QObject *main = startupTextTargets().mainWindow;
    if (!main)
        return;
    char *copy = ToMultiByte(text.isNull() ? QLatin1String("") : text, nullptr);
    // A message that could not be queued has no receiver, so the copy is freed here.
    if (!PostMessage(main, WM_SETPOS, WPARAM(copy), LPARAM(number)))
        delete[] copy;
}

QString TakeStartupText(WPARAM wParam)
{
    char *copy = reinterpret_cast<char *>(wParam);
    const QString text = FromMultiByte(copy);
    delete[] copy;
    return text;
}
