#pragma once
// The road of commands through a control that holds other controls (the group frame, the tab
// pages): commands addressed by name go down to its children, names it does not hold go up to
// its parent window.
#include "controls/CtrlEntry.h"
#include "platform/WinTypes.h"

#include <QList>

class QWidget;

// WM_SENDTOWND in a container. A Target "name:part" becomes Target "name" and Param "part" (not
// for a ":" at index 0). The first child of that name gets the command as WM_DATACHANGE, with
// Delivered set to 1 first, and its result is returned. A name no child bears goes on to the
// container's parent window as WM_SENDTOWND (with the Target and Param it arrived with when
// restoreOnMiss is set); its result is returned.
LRESULT RouteToChild(QWidget *container, const QList<CtrlEntry> &children, WPARAM wParam,
                     LPARAM lParam, bool restoreOnMiss = false);

// The first live child of that name; null when there is none.
QWidget *ChildNamed(const QList<CtrlEntry> &children, const QString &name);

// MT_REFRESH_FOCUS_ROW from a child: Target becomes prefix + ";" + Target and the command goes on
// to the container's parent window as WM_DATACHANGE. Its result is returned.
LRESULT RelayFocusRow(QWidget *container, const QString &prefix, LPARAM lParam);

// MT_SEND_TO_LIST: the same record goes as MT_SET_VALUE to every live control of the list named
// Target, except the Sender.
void MirrorToNamesakes(const QList<CtrlEntry> &children, LPARAM lParam);

// Deletes the live controls of a container's list and empties it.
void DeleteChildren(QList<CtrlEntry> &children);
