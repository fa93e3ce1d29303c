#pragma once
// The main window's keep-alive timer (id 886, 8,000 ms) of the network setting: a child object of
// the main window, living on its thread. Other threads stop and re-arm it through queued calls.
#include <QObject>
#include <QTimer>

inline constexpr int kKeepAliveTimerId = 886;
inline constexpr int kKeepAliveInterval = 8000;

class KeepAliveTimer : public QObject {
    Q_OBJECT
public:
    // KillTimer / SetTimer of the window's timer 886, from any thread.
    static void Kill(QObject *mainWindow);
    static void Restart(QObject *mainWindow);
    // Whether the window's timer runs; call on the window's thread.
    static bool IsActive(QObject *mainWindow);

private:
    explicit KeepAliveTimer(QObject *mainWindow);
    // The window's timer, created at first use; on the window's thread only.
    static KeepAliveTimer *of(QObject *mainWindow);
    static void onWindowThread(QObject *mainWindow, void (*action)(QObject *));

    QTimer m_timer;
};
