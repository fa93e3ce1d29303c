#pragma once
// The debug window as the main frame sees it: it collects the debug texts the frame receives
// while debug output is on and is shown by the frame's debug command.
#include <QString>

class DebugPane {
public:
    virtual ~DebugPane() = default;
    virtual void AppendMessage(const QString &text) = 0;
    virtual void ShowPane() = 0;
    virtual QString CollectedText() const = 0;
};
