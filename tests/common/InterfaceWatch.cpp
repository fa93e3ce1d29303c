/*
 * Polls from a 10 ms timer, which keeps firing inside the nested event loop of a modal exec(), so
 * each tick can record off-thread widgets and then answer at most one open popup or modal window.
 */
#include "tests/common/InterfaceWatch.h"

#include "tests/common/ShownText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>

InterfaceWatch::InterfaceWatch()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &InterfaceWatch::look);
    m_timer.start();
}

void InterfaceWatch::look()
{
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->thread() != thread()) {
            const QString name = QString::fromLatin1(widget->metaObject()->className());
            if (!offThreadWidgets.contains(name))
                offThreadWidgets.append(name);
        }
    // A popup goes first because it can be open above a modal dialog; the dialog then waits for a
    // later tick.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && onMenu) {
        onMenu(menu);
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        boxes.append(box->text());
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        boxesShown.append(label ? ShownText(label) : QString());
        // When escapeButton() gives null, reject() ends the box instead.
        if (QAbstractButton *escape = box->escapeButton())
            escape->click();
        else
            box->reject();
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && onDialog)
        onDialog(dialog);
}
