/*
 * Passes messages between a container, its named child controls and its parent, with the
 * MessageArgs behind lParam carrying the target name and parameter. A message goes down to the
 * child whose name matches exactly, or up to the parent when none does. The args are edited in
 * place, so the sender sees the changed fields afterwards. Handlers may alter the child list
 * during a send, which shapes how the functions here walk it.
 */
#include "controls/ChildRouting.h"

#include "controls/ControlContract.h"
#include "platform/Messages.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QPointer>
#include <QWidget>

LRESULT RouteToChild(QWidget *container, const QList<CtrlEntry> &children, WPARAM wParam,
                     LPARAM lParam, bool restoreOnMiss)
{
    MessageArgs *args = CommandArgs(lParam);
    if (!args || !container)
        return 0;
    const QString arrivedTarget = args->Target;
    const QString arrivedParam = args->Param;
    const qsizetype colon = args->Target.indexOf(u':');
    // "grid:3" becomes Target "grid" and Param "3". A colon in first place names no child, so that
    // target stays whole.
    if (colon >= 1) {
        args->Param = args->Target.mid(colon + 1);
        args->Target = args->Target.left(colon);
    }
    // The receiver is taken before the send: its handler may change the list.
    for (const CtrlEntry &entry : children) {
        if (entry.name != args->Target || !entry.control)
            continue;
        QPointer<QWidget> child = entry.control;
        args->Delivered = 1;
        return SendMessage(child, WM_DATACHANGE, wParam, lParam);
    }
    if (restoreOnMiss) {
        args->Target = arrivedTarget;
        args->Param = arrivedParam;
    }
    return SendMessage(container->parentWidget(), WM_SENDTOWND, wParam, lParam);
}

QWidget *ChildNamed(const QList<CtrlEntry> &children, const QString &name)
{
    for (const CtrlEntry &entry : children)
        if (entry.name == name)
            return entry.control;
    return nullptr;
}

LRESULT RelayFocusRow(QWidget *container, const QString &prefix, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (!args || !container)
        return 0;
    // Target "b" with prefix "a" travels on as "a;b", so each further relay puts its own prefix in
    // front.
    args->Target = prefix + u';' + args->Target;
    return SendMessage(container->parentWidget(), WM_DATACHANGE, MT_REFRESH_FOCUS_ROW, lParam);
}

void MirrorToNamesakes(const QList<CtrlEntry> &children, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (!args)
        return;
    // Receivers are collected first because a handler may change the list, and rechecked before
    // sending because one may delete another.
    QList<QPointer<QWidget>> receivers;
    for (const CtrlEntry &entry : children)
        if (entry.name == args->Target && entry.control && entry.control.data() != args->Sender)
            receivers.append(entry.control);
    for (const QPointer<QWidget> &control : receivers)
        if (control)
            SendMessage(control, WM_DATACHANGE, MT_SET_VALUE, lParam);
}

void DeleteChildren(QList<CtrlEntry> &children)
{
    // The caller's list is emptied before the first delete, so code run by a destructor finds no
    // half-deleted children in it.
    const QList<CtrlEntry> owned = std::exchange(children, {});
    for (const CtrlEntry &entry : owned)
        delete entry.control.data();
}
