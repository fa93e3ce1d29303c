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
        // The window belongs to the modal window when one is up: a window outside it would be
        // blocked by its modality and take no click on 取消. Without a window manager the active
        // window is not always the modal one (the activation stays where it was).
        QWidget *owner = QApplication::activeModalWidget();
        ReplyWaitWindow window(owner ? owner : QApplication::activeWindow(), exchange.ReplyWaitMs());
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
