#include "foundation/StartupText.h"

#include "platform/InterfaceThread.h"
#include "foundation/NumberText.h"
#include "foundation/WindowMessages.h"

#include <QHash>
#include <QMutex>

#include <atomic>

namespace {

// How many status texts have been sent. A synchronous request's transfer texts are handled only
// after its outcome was sent: a progress text posted before a newer status text would stand in
// its place, so on arrival it only moves the bar.
std::atomic<quint64> sentTexts{0};

// The posted progress texts not yet taken, with the count of sent texts when each was posted.
struct PostedTexts {
    QMutex lock;
    QHash<const char *, quint64> sentBefore;
};
PostedTexts &postedTexts()
{
    static PostedTexts texts;
    return texts;
}

// Whether the thread's texts are held (StartupTextsHeld).
thread_local bool textsHeld = false;

} // namespace

StartupTextsHeld::StartupTextsHeld() : m_outer(textsHeld)
{
    textsHeld = true;
}

StartupTextsHeld::~StartupTextsHeld()
{
    textsHeld = m_outer;
}

StartupTextTargets &startupTextTargets()
{
    static StartupTextTargets targets;
    return targets;
}

void SendStartupText(const QString &text)
{
    SendStartupTextEx(0, text);
}

// The targets are window pointers of the interface thread: they are read there only. A worker
// inside database work (a row import on a worker) does not wait for the interface thread, which
// may be waiting for its lock: its text is queued.
void SendStartupTextEx(int number, const QString &text)
{
    if (textsHeld)
        return;
    ++sentTexts;
    auto send = [number, text] {
        QObject *main = startupTextTargets().mainWindow;
        if (!main)
            return;
        QObject *login = startupTextTargets().loginWindow;
        QObject *target = login ? login : main;
        char *copy = ToMultiByte(text.isNull() ? QLatin1String("") : text, nullptr);
        // The receiver frees the copy (TakeStartupText).
        SendMessage(target, WM_SETRANGE, WPARAM(copy), LPARAM(number));
    };
    platform::ReportOnInterfaceThread(send);
}

void PostProgressText(int number, const QString &text)
{
    if (textsHeld)
        return;
    const quint64 sentBefore = sentTexts.load();
    auto post = [number, text, sentBefore] {
        QObject *main = startupTextTargets().mainWindow;
        if (!main)
            return;
        char *copy = ToMultiByte(text.isNull() ? QLatin1String("") : text, nullptr);
        {
            QMutexLocker locker(&postedTexts().lock);
            postedTexts().sentBefore.insert(copy, sentBefore);
        }
        PostMessage(main, WM_SETPOS, WPARAM(copy), LPARAM(number), [copy] {
            QMutexLocker locker(&postedTexts().lock);
            postedTexts().sentBefore.remove(copy);
            delete[] copy;
        });
    };
    if (platform::IsInterfaceThread())
        post();
    else
        platform::PostToInterfaceThread(post);
}

QString TakeStartupText(WPARAM wParam)
{
    char *copy = reinterpret_cast<char *>(wParam);
    bool stale = false;
    {
        QMutexLocker locker(&postedTexts().lock);
        const auto posted = postedTexts().sentBefore.constFind(copy);
        if (posted != postedTexts().sentBefore.cend()) {
            stale = posted.value() != sentTexts.load();
            postedTexts().sentBefore.erase(posted);
        }
    }
    const QString text = stale ? QString() : FromMultiByte(copy);
    delete[] copy;
    return text;
}
