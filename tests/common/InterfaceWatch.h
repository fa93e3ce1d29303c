#pragma once
// For tests that run the program's worker roads with the real widget prompt: while it lives, it
// looks at every widget of the application on the interface thread and records those that live
// on another thread, and answers the modal message boxes (their escape button) and, through
// onDialog, the other modal dialogs.
#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <functional>

class InterfaceWatch : public QObject {
public:
    InterfaceWatch();

    QStringList offThreadWidgets; // class names of widgets built off the interface thread
    QStringList boxes;            // texts of the message boxes answered, in order
    // Answers a modal dialog other than a message box; dialogs it leaves open stay open.
    std::function<void(QDialog *dialog)> onDialog;

private:
    void look();
    QTimer m_timer;
};
