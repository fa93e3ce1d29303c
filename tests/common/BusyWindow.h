#pragma once
// The busy window of long file work (LongWorkWindow) as a test meets it: the work runs while the
// window is shown, so the test's steps with it are queued before the work starts and run inside
// the wait. For suites that link the shell.
#include "shell/LongWorkWindow.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace busywindow {

// The busy window shown now, or none.
inline LongWorkWindow *Shown()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<LongWorkWindow *>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

inline QProgressBar *Bar(LongWorkWindow *window)
{
    return window->findChild<QProgressBar *>(QStringLiteral("1001"));
}

inline void PressCancel(LongWorkWindow *window)
{
    window->findChild<QPushButton *>(QStringLiteral("2"))->click();
}

// Runs step with the busy window of the work the caller starts next, while that work runs; the
// bar's values from then on are added to values.
inline void WhenShown(const std::function<void(LongWorkWindow *)> &step, QList<int> *values = nullptr)
{
    QTimer::singleShot(0, qApp, [step, values] {
        LongWorkWindow *window = nullptr;
        QTRY_VERIFY((window = Shown()) != nullptr);
        if (values)
            QObject::connect(Bar(window), &QProgressBar::valueChanged, window,
                             [values](int value) { values->append(value); });
        step(window);
    });
}

// Presses 取消 of the busy window of the work the caller starts next once it shows a stage that
// starts with stage.
inline void CancelAtStage(const QString &stage)
{
    WhenShown([stage](LongWorkWindow *window) {
        QTRY_VERIFY2(window->Stage().startsWith(stage), qPrintable(window->Stage()));
        PressCancel(window);
    });
}

} // namespace busywindow
