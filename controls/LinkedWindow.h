#pragma once
// Opening another designed window from a panel or a tab page: the open-window text ("16",
// "?Edit0@A=1", "16@OrderId=?Grid0:ID;Who=?Edit1") becomes a target node id and a parameter
// document, and the main window is asked to open the node (WM_BTNPRESSED).
#include "controls/CtrlEntry.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;

// The value of a control reference ("name" or "name:part"); empty for an unknown control.
using ControlValueReader = std::function<QString(const QString &reference)>;
// Whether a text names a control of the window.
using ControlNameTest = std::function<bool(const QString &text)>;

struct LinkedWindowRequest {
    bool send = false;     // false when a target taken from a control resolved to empty
    int modelId = 0;       // the target's leading digits
    QString parameters;    // Contents document, or empty without a parameter list
};

// Splits and resolves an open-window text: a target before the first "@" (not at index 0),
// "?ref" targets read from the control, and a ";" list of name=source items whose "?ref" names and
// sources, and sources naming a control, are read from the controls; items without a name are
// left out.
LinkedWindowRequest ResolveOpenWindowText(const QString &text, const ControlValueReader &valueOf,
                                          const ControlNameTest &isControl);

// Resolves the text and asks the main window to open the node, with requester as the window a
// pop-up opens over. The main window's answer: 1 when a window was opened, else 0.
LRESULT OpenLinkedWindow(QObject *requester, const QString &text, const ControlValueReader &valueOf,
                         const ControlNameTest &isControl);

// Whether the text, cut before its first ":" when that is not its first character, names an entry
// of the list.
bool IsControlReference(const QList<CtrlEntry> &controls, const QString &text);
// The value of a reference among the list's controls: the first entry of that name is asked
// MT_GET_VALUE with Target = its name and Param = the part after ":"; empty when there is none.
QString ControlValueIn(const QList<CtrlEntry> &controls, const QString &reference);
