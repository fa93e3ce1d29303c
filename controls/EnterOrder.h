#pragma once
// The Enter-key chain of a window's input controls: edits, multi-line texts, drop-down lists and
// date pickers carry an Enter order; Enter and Tab move the focus to the next one.
#include "controls/CtrlEntry.h"
#include "platform/WinTypes.h"

#include <QList>

class QWidget;

// The Enter order of an input control of the chain; -1 for every other control.
int EnterOrderOf(const QWidget *control);

// MT_CHECK of a container: the first control of the list whose Enter order is Value + 1 gets the
// focus (result 0); when there is none, the last control with order 0, if any, gets it (result 1).
LRESULT FocusNextInEnterOrder(const QList<CtrlEntry> &controls, const QString &value);

// Tab and Enter in a window: the focused input control inside host (or the control whose inner
// window has the focus) is asked MT_CHECK; true when it answers "1", that is, it took the key.
bool AskFocusedInputControl(const QWidget *host);
