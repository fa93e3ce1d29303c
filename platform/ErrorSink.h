#pragma once
// Where code without a window (data service, server, workers) reports error texts. The client
// connects it to a message box on the GUI thread; servers and tools log.
#include <QString>

#include <functional>

using ErrorSink = std::function<void(const QString &text)>;

// Installs the sink; an empty function restores logging. Thread-safe.
void SetErrorSink(ErrorSink sink);
// Hands the text to the installed sink. Thread-safe.
void ReportError(const QString &text);
