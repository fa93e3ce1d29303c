/*
 * Keeps one process-wide error sink behind a mutex.
 */
#include "platform/ErrorSink.h"

#include <QDebug>
#include <QMutex>

namespace {
QMutex sinkMutex;
ErrorSink &currentSink()
{
    static ErrorSink sink;
    return sink;
}
} // namespace

void SetErrorSink(ErrorSink sink)
{
    QMutexLocker lock(&sinkMutex);
    currentSink() = std::move(sink);
}

void ReportError(const QString &text)
{
    ErrorSink sink;
    {
        QMutexLocker lock(&sinkMutex);
        // The copy is called after unlocking; a sink that itself reports or installs another would
        // otherwise deadlock.
        sink = currentSink();
    }
    if (sink)
        sink(text);
    else
        qWarning().noquote() << text;
}
