#include "shell/ClientReplyWaiter.h"

#include "data/PendingExchange.h"
#include "shell/InputBlocker.h"
#include "shell/ReplyWaitWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

bool ClientReplyWaiter::Wait(PendingExchange &exchange)
{
    QEventLoop loop;
    exchange.OnFinished([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    if (!exchange.IsFinished()) {
        ReplyWaitWindow window(QApplication::activeWindow(), exchange.ReplyWaitMs());
        InputBlocker blocker(&window);
        QObject::connect(&window, &ReplyWaitWindow::cancelled, &loop, &QEventLoop::quit);
        QObject::connect(&blocker, &InputBlocker::escapePressed, &window, &ReplyWaitWindow::reject);
        QTimer::singleShot(kShowAfterMs, &window, [&window] { window.show(); });
        QApplication::setOverrideCursor(Qt::BusyCursor);
        loop.exec();
        QApplication::restoreOverrideCursor();
    }
    // The window and the loop go now: the exchange must not reach them any more.
    exchange.OnFinished({});
    // A reply that arrived as the user cancelled is the outcome: its work is done.
    return exchange.IsFinished();
}
