#pragma once
// The one road from worker threads to the interface (GUI) thread. Widgets, message boxes and
// dialogs are only built and shown there, and the program's window pointers (QPointer) are only
// read there: a worker hands such work over with CallOnInterfaceThread and waits until it has run.
//
// In a program without a GUI application object (the servers) there is no interface thread to
// protect: calls run on the calling thread.
#include <functional>

namespace platform {

// True on the thread of the GUI application object, and in programs without one.
bool IsInterfaceThread();

// Runs fn on the interface thread and returns after it has run (on that thread: at once).
// False, with fn not run, once the interface has stopped taking calls (program exit).
bool CallOnInterfaceThread(const std::function<void()> &fn);
// Queues fn for the interface thread and returns at once; dropped once calls have stopped.
void PostToInterfaceThread(std::function<void()> fn);

// On the interface thread, while it waits for workers: runs the calls they are waiting on.
void AnswerInterfaceCalls();

// On the interface thread before it blocks in a long wait (a synchronous request waiting for the
// server's reply): paints what has changed, so that the status text shows during the wait.
void PaintBeforeWaiting();

// Program exit: from now on calls from other threads are refused, so no worker waits for an
// interface that no longer answers. Resume undoes it (tests that start again).
void StopInterfaceCalls();
void ResumeInterfaceCalls();

// The calling thread takes (Enter) and gives back (Leave) a lock that the interface thread may
// wait for, the shared database connection's. While it holds one it must not wait for the
// interface thread (which may be waiting for it), nor, on the interface thread, turn a nested
// event loop (whose timers would run their work inside its own): what it only reports (status
// and debug texts, error boxes) is queued for the interface thread instead.
void EnterSharedLock();
void LeaveSharedLock();
bool HoldsSharedLock();
// Runs what only reports on the interface thread: at once (waiting for it from a worker), or
// queued when the calling thread holds the shared lock and would wait for the interface thread,
// or fn turns a nested event loop (opensEventLoop: a message box).
void ReportOnInterfaceThread(std::function<void()> fn, bool opensEventLoop = false);

} // namespace platform
