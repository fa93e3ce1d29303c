#pragma once
// Programs that this process starts beside itself (the modem service). They start as a fresh
// program would: no signal blocked or ignored, and none of this process's descriptors but the
// standard three, standard input reading /dev/null. A program started from a thread that blocks
// SIGTERM (the server's) can then be stopped with it, and holds no socket or file of ours.
#include <QString>
#include <QStringList>

#include <chrono>

namespace platform {

enum class ChildLifetime {
    // Stays a child of this process, to be ended with EndChildProcess. It gets SIGTERM by itself
    // when the thread that started it ends, so that a killed process leaves none behind.
    Owned,
    // Runs on by itself in a session of its own, a child of nobody here.
    Detached,
};

// Starts the program with the arguments; false with the reason in *error when it does not start
// (missing, not executable). *pid receives its process id.
bool StartChildProcess(const QString &program, const QStringList &arguments, ChildLifetime lifetime,
                       qint64 *pid, QString *error);
// Whether a program started here still runs; an owned child that has ended is reaped.
bool IsChildRunning(qint64 pid);
// Sends SIGTERM to a program started here that still runs.
void AskChildToEnd(qint64 pid);
// Sends SIGTERM to an owned child and waits up to wait for its end, then kills it. True when it
// ended within the wait.
bool EndChildProcess(qint64 pid, std::chrono::milliseconds wait);

} // namespace platform
