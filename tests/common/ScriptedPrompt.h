#pragma once
// A prompt for tests: records every question and answers from queues filled by the test. Unqueued
// questions get the cancel answer. Installs itself for its lifetime. A question asked while the
// asking thread holds the shared database connection ends the test run (qFatal).
#include "platform/Prompt.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QQueue>
#include <QString>
#include <functional>

class ScriptedPrompt : public platform::Prompt {
public:
    struct Box {
        QString text;
        QString caption;
        unsigned style = 0;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    QList<Box> boxes;                 // every message box shown, in order
    QQueue<int> answers;              // answers for the next boxes (ID* values)
    QQueue<QString> fileNames;        // answers for the file and folder choosers
    QQueue<std::function<int(QObject *)>> dialogs; // run each modal dialog; returns its result
    QQueue<QString> menuChoices;      // text of the action to pick in the next menus
    int offInterfaceThread = 0;       // boxes and dialogs asked from another thread
    QList<QStringList> menus;         // the action texts of every menu shown, in order
    std::function<void(const Box &)> onBox; // runs while each box is shown, after it is recorded

    // The texts of the boxes shown so far.
    QStringList texts() const;

    int messageBox(QObject *owner, const QString &text, const QString &caption,
                   unsigned style) override;
    QString openFileName(QObject *, const QString &, const QString &, const QString &) override;
    QString saveFileName(QObject *, const QString &, const QString &, const QString &) override;
    QString existingDirectory(QObject *, const QString &, const QString &) override;
    bool chooseFont(QObject *, QFont *font) override;
    bool chooseColor(QObject *, QColor *colour) override;
    int execDialog(QObject *dialog) override;
    QAction *execMenu(QMenu *menu, const QPoint &) override;

    QQueue<QFont> fonts;
    QQueue<QColor> colours;
};
