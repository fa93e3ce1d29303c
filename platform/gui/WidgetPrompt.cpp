/*
 * Asks the user through modal Qt dialogs and hands back plain answers. Every public method wraps
 * its dialog in a lambda and passes it to onInterfaceThread along with the value that stands for a
 * dismissed question, so a caller on any thread gets a usable result. For message boxes, the style
 * bits are split into buttons and icon, and the button pressed is mapped back to an ID answer.
 */
#include "platform/gui/WidgetPrompt.h"

#include "platform/InterfaceThread.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>

namespace platform {

namespace {

// A null owner, or one that is not a widget, gives null, and the dialog then opens without a
// parent.
QWidget *ownerWidget(QObject *owner)
{
    return qobject_cast<QWidget *>(owner);
}

// The buttons of a box, and the one that Escape or closing the window stands for.
struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton escape;
};

// Only the type bits are looked at, so icon flags in the same style don't matter. An unlisted type
// gets a lone Ok, which is then also its escape button.
ButtonSet buttonsFor(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE:
        return {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel};
    case MB_YESNO:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    case MB_RETRYCANCEL:
        return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel};
    default:
        return {QMessageBox::Ok, QMessageBox::Ok};
    }
}

QMessageBox::Icon iconFor(unsigned style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int answerFor(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

// A text too long for the screen (a list of refused rows) scrolls inside the box, which keeps
// within the screen, so that its buttons can always be reached.
void fitOnScreen(QMessageBox &box)
{
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    // Qt's own object name for the text label; if it isn't found, the box keeps its normal layout.
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!screen || !label || !box.layout())
        return;
    // Nine tenths of the usable screen: 1920 x 1080 gives 1728 x 972, so a box up to 972 high is
    // left alone.
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    if (box.sizeHint().height() <= room.height())
        return;
    auto *scroll = new QScrollArea(&box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // replaceWidget returns the old layout item, which the caller must delete; the label itself
    // survives and moves into the scroll area.
    delete box.layout()->replaceWidget(label, scroll);
    scroll->setWidget(label);
    // The 30 extra pixels leave space beside the text for a scroll bar. With 1728 of room, a 700
    // wide label asks for 730, and a very wide one stops at 1152.
    scroll->setMinimumWidth(std::min(label->sizeHint().width() + 30, room.width() * 2 / 3));
    // Room for the buttons below the text, which scrolls in what remains.
    scroll->setMaximumHeight(std::max(100, room.height() - 120));
    box.setMaximumHeight(room.height());
}

// Every question is asked on the interface thread, whichever thread asks it; refused (program
// exit), it gets the answer of a dismissed question.
template <typename Result, typename Ask>
Result onInterfaceThread(Result dismissed, Ask ask)
{
    // Stays the answer if the call is refused. The lambda writes to this local by reference, so
    // the call has to finish before this function returns.
    Result result = dismissed;
    CallOnInterfaceThread([&] { result = ask(); });
    return result;
}

} // namespace

int WidgetPrompt::messageBox(QObject *owner, const QString &text, const QString &caption,
                             unsigned style)
{
    return onInterfaceThread(cancelAnswer(style), [&] {
        const ButtonSet set = buttonsFor(style);
        QMessageBox box(iconFor(style), caption, text, set.buttons, ownerWidget(owner));
        // Texts come from users, databases and servers: shown as the text they are, never as markup.
        box.setTextFormat(Qt::PlainText);
        // Without this, Qt has no escape button to pick for some sets, such as Abort, Retry,
        // Ignore.
        box.setEscapeButton(set.escape);
        // Comes after the text and its format are set, as both decide the size hint measured
        // there.
        fitOnScreen(box);
        return answerFor(box.exec());
    });
}

QString WidgetPrompt::openFileName(QObject *owner, const QString &caption, const QString &dir,
                                   const QString &filter)
{
    // Qt also returns an empty string when the user cancels, so callers see one result for both
    // cases.
    return onInterfaceThread(QString(), [&] {
        return QFileDialog::getOpenFileName(ownerWidget(owner), caption, dir, filter);
    });
}

QString WidgetPrompt::saveFileName(QObject *owner, const QString &caption, const QString &dir,
                                   const QString &filter)
{
    return onInterfaceThread(QString(), [&] {
        return QFileDialog::getSaveFileName(ownerWidget(owner), caption, dir, filter);
    });
}

QString WidgetPrompt::existingDirectory(QObject *owner, const QString &caption,
                                        const QString &dir)
{
    return onInterfaceThread(QString(), [&] {
        return QFileDialog::getExistingDirectory(ownerWidget(owner), caption, dir);
    });
}

bool WidgetPrompt::chooseFont(QObject *owner, QFont *font)
{
    return onInterfaceThread(false, [&] {
        bool ok = false;
        // The current font is the starting choice, so font must not be null; it is overwritten
        // only on acceptance.
        const QFont chosen = QFontDialog::getFont(&ok, *font, ownerWidget(owner));
        if (ok)
            *font = chosen;
        return ok;
    });
}

bool WidgetPrompt::chooseColor(QObject *owner, QColor *colour)
{
    return onInterfaceThread(false, [&] {
        const QColor chosen = QColorDialog::getColor(*colour, ownerWidget(owner));
        // Qt reports a cancelled colour dialog as an invalid colour; the caller's colour then
        // stays as it was.
        if (!chosen.isValid())
            return false;
        *colour = chosen;
        return true;
    });
}

int WidgetPrompt::execDialog(QObject *dialog)
{
    return onInterfaceThread(int(QDialog::Rejected), [&] {
        // Null or an object that is not a QDialog counts as rejected.
        auto *d = qobject_cast<QDialog *>(dialog);
        return d ? d->exec() : int(QDialog::Rejected);
    });
}

QAction *WidgetPrompt::execMenu(QMenu *menu, const QPoint &globalPos)
{
    // Null means that nothing was chosen, or that there was no menu to show.
    return onInterfaceThread(static_cast<QAction *>(nullptr),
                             [&] { return menu ? menu->exec(globalPos) : nullptr; });
}

} // namespace platform
