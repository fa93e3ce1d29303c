/*
 * Stands in for the user while a test runs, so code that would open a window gets its reply at
 * once. Each call takes the front entry of the queue for its kind of question, so a test must fill
 * the queues in the order the questions will come. Boxes and menus are recorded before they are
 * answered, which lets a test check them even when nothing was queued.
 */
#include "tests/common/ScriptedPrompt.h"

#include "platform/InterfaceThread.h"

#include <QAction>
#include <QMenu>

namespace {

// A question asked while the asking thread holds the shared database connection would hold the
// program's other threads up for as long as it is open (and, on a worker, may hang the program):
// it ends the test run at once, naming the question.
void refuseUnderSharedLock(const char *kind, const QString &what)
{
    if (platform::HoldsSharedLock())
        qFatal("%s asked while holding the shared database connection: %s", kind, qPrintable(what));
}

} // namespace

ScriptedPrompt::ScriptedPrompt()
{
    platform::setPrompt(this);
}

ScriptedPrompt::~ScriptedPrompt()
{
    // Leaves no prompt installed rather than putting an earlier one back, so the lifetimes of two
    // instances must not overlap.
    platform::setPrompt(nullptr);
}

QStringList ScriptedPrompt::texts() const
{
    QStringList list;
    for (const Box &b : boxes)
        list.append(b.text);
    return list;
}

int ScriptedPrompt::messageBox(QObject *, const QString &text, const QString &caption,
                               unsigned style)
{
    if (!platform::IsInterfaceThread())
        ++offInterfaceThread;
    refuseUnderSharedLock("message box", text);
    boxes.append({text, caption, style});
    // Runs before the answer is taken, so the callback can still queue the reply to this very box.
    if (onBox)
        onBox(boxes.last());
    return answers.isEmpty() ? platform::cancelAnswer(style) : answers.dequeue();
}

QString ScriptedPrompt::openFileName(QObject *, const QString &, const QString &, const QString &)
{
    refuseUnderSharedLock("file chooser", QString());
    // Open, save and folder choosers share this one queue; a name queued for one goes to whichever
    // asks first.
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedPrompt::saveFileName(QObject *, const QString &, const QString &, const QString &)
{
    refuseUnderSharedLock("file chooser", QString());
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedPrompt::existingDirectory(QObject *, const QString &, const QString &)
{
    refuseUnderSharedLock("folder chooser", QString());
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool ScriptedPrompt::chooseFont(QObject *, QFont *font)
{
    if (fonts.isEmpty())
        return false;
    *font = fonts.dequeue();
    return true;
}

bool ScriptedPrompt::chooseColor(QObject *, QColor *colour)
{
    if (colours.isEmpty())
        return false;
    *colour = colours.dequeue();
    return true;
}

int ScriptedPrompt::execDialog(QObject *dialog)
{
    if (!platform::IsInterfaceThread())
        ++offInterfaceThread;
    refuseUnderSharedLock("dialog", QString::fromLatin1(dialog->metaObject()->className()));
    return dialogs.isEmpty() ? 0 : dialogs.dequeue()(dialog);
}

QAction *ScriptedPrompt::execMenu(QMenu *menu, const QPoint &)
{
    refuseUnderSharedLock("menu", QString());
    if (menu) {
        QStringList texts;
        for (const QAction *a : menu->actions())
            texts.append(a->text());
        menus.append(texts);
    }
    if (!menu || menuChoices.isEmpty())
        return nullptr;
    // The choice is used up even when no action matches; the result is then null, as with an empty
    // queue.
    const QString wanted = menuChoices.dequeue();
    QAction *chosen = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->text() == wanted) {
            chosen = a;
            break;
        }
    }
    // Only when no top-level text matches are nested actions searched, so a top-level "Copy" wins
    // over one in a submenu.
    if (!chosen)
        for (QAction *a : menu->findChildren<QAction *>())
            if (a->text() == wanted) {
                chosen = a;
                break;
            }
    // As a real menu does: an enabled choice is triggered before the menu returns it.
    if (chosen && chosen->isEnabled())
        chosen->trigger();
    return chosen;
}
