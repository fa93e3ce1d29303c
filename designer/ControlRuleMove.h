#pragma once
// A renamed control keeps its triggers (TheTrigger), SQL calculations (SQLCal) and text-message
// rules (Msg): their rows move from the old name to the new one through the design-table edit
// requests, which check the design right on the server. The designer's save runs it for the
// names its saved design changed.

class QString;

// Moves every rule row of window windowId from control from to control to. A trigger or
// calculation is inserted under the new name first and its old row deleted only after that
// succeeded, so a refused insert (the new name already has a rule for that moment) keeps the old
// row. False when a query or a move failed.
bool MoveControlRules(int windowId, const QString &from, const QString &to);
