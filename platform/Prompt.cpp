/*
 * Keeps one replaceable prompt behind an atomic pointer and falls back to one that logs and
 * cancels.
 */
#include "platform/Prompt.h"

#include <QDebug>

#include <atomic>

namespace platform {

namespace {
HeadlessPrompt &headless()
{
    static HeadlessPrompt p;
    return p;
}
std::atomic<Prompt *> installed{nullptr};
} // namespace

Prompt &prompt()
{
    Prompt *p = installed.load();
    return p ? *p : headless();
}

void setPrompt(Prompt *p)
{
    installed.store(p);
}

int cancelAnswer(unsigned style)
{
    // The mask drops the icon bits, so 0x24 is MB_YESNO and gives IDNO. Boxes without a cancel
    // button get an answer they do offer.
    switch (style & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDCANCEL;
    }
}

int HeadlessPrompt::messageBox(QObject *, const QString &text, const QString &caption,
                               unsigned style)
{
    qWarning().noquote() << caption << ":" << text;
    return cancelAnswer(style);
}

} // namespace platform
