#pragma once
// The one seam through which the program asks the user something modally: message boxes, file,
// folder, font and colour choosers, modal dialogs and pop-up menus. The program installs a
// widget implementation at start-up; tests install one that answers from a script. Without an
// installed prompt (servers, tools) every question is answered with its cancel answer and the
// text is written to the log.
#include <QPoint>
#include <QString>

class QAction;
class QColor;
class QFont;
class QMenu;
class QObject;

namespace platform {

// Message box styles and answers, with the Windows values.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
};
enum MessageBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

class Prompt {
public:
    virtual ~Prompt() = default;

    // owner: the window the box belongs to (may be null). Returns an ID* answer.
    virtual int messageBox(QObject *owner, const QString &text, const QString &caption,
                           unsigned style) = 0;
    // Empty text when cancelled. filter uses Qt's "Name (*.x *.y);;Other (*)" form.
    virtual QString openFileName(QObject *owner, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QObject *owner, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString existingDirectory(QObject *owner, const QString &caption,
                                      const QString &dir) = 0;
    // Change *font / *colour in place; false when cancelled.
    virtual bool chooseFont(QObject *owner, QFont *font) = 0;
    virtual bool chooseColor(QObject *owner, QColor *colour) = 0;
    // Runs a QDialog modally and returns its result (QDialog::Accepted / Rejected).
    virtual int execDialog(QObject *dialog) = 0;
    // Shows a pop-up menu at a global position and returns the chosen action, or null. As with
    // QMenu::exec, the chosen action has already been triggered when this returns: callers act
    // either on its triggered signal or on the returned action, never on both.
    virtual QAction *execMenu(QMenu *menu, const QPoint &globalPos) = 0;
};

// The installed prompt; never null.
Prompt &prompt();
// Installs a prompt (not owned); null restores the headless default.
void setPrompt(Prompt *prompt);

// The headless default: cancel answers, texts logged.
class HeadlessPrompt : public Prompt {
public:
    int messageBox(QObject *owner, const QString &text, const QString &caption,
                   unsigned style) override;
    QString openFileName(QObject *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString saveFileName(QObject *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString existingDirectory(QObject *, const QString &, const QString &) override { return {}; }
    bool chooseFont(QObject *, QFont *) override { return false; }
    bool chooseColor(QObject *, QColor *) override { return false; }
    int execDialog(QObject *) override { return 0; }
    QAction *execMenu(QMenu *, const QPoint &) override { return nullptr; }
};

// The answer a box of this style gives when it is dismissed without a choice.
int cancelAnswer(unsigned style);

} // namespace platform
