#pragma once
// For tests that run the program's worker roads with the real widget prompt: while it lives, it
// looks at every widget of the application on the interface thread and records those that live
// on another thread, and answers the modal message boxes (their escape button) and, through
// onDialog and onMenu, the other modal dialogs and the open pop-up menu.
#include <QDialog>
#include <QMenu>
#include <QStringList>
#include <QTimer>

#include <functional>

class InterfaceWatch : public QObject {
public:
    InterfaceWatch();

    QStringList offThreadWidgets; // class names of widgets built off the interface thread
    QStringList boxes;            // texts of the message boxes answered, in order
    QStringList boxesShown;       // what each of those boxes draws of its text (ShownText)
    // Answers a modal dialog other than a message box; dialogs it leaves open stay open.
    std::function<void(QDialog *dialog)> onDialog;
    // Answers the open pop-up menu; a menu it leaves open stays open.
    std::function<void(QMenu *menu)> onMenu;

private:
    void look();
    QTimer m_timer;
};
