#pragma once
// The trigger (TheTrigger) and SQL calculation (SQLCal) rows of a designed window's controls,
// written through the design-table edit requests at once, not with the design. The window id
// and the moment travel as decimal text.
#include <QString>

class QTableWidget;

// operation: 0 delete (by id, control and moment), 1 insert, 2 update (by id, control and name).
// Returns 1 when the data service changed the table; 0 otherwise, also when the window id, the
// control name or the moment is empty (nothing is sent then).
int SaveTriggerItem(int operation, const QString &windowId, const QString &ctrlName,
                    const QString &name, const QString &moment, const QString &statement);
int SaveSqlCalItem(int operation, const QString &windowId, const QString &ctrlName,
                   const QString &name, const QString &moment, const QString &command,
                   const QString &shift, const QString &result);

// Fills a three-column list (name, moment code, statement) with the control's triggers; does
// nothing without a list, a window id or a control name; leaves the list empty when the query
// fails.
void LoadControlTriggers(QTableWidget *list, const QString &windowId, const QString &ctrlName);
