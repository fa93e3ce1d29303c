#pragma once
// The registered window messages shared by every window of the program, in registration order.
// Each name is registered during static initialisation; the number is the same everywhere in the
// process, so a sender and a receiver in different modules agree.
#include "platform/Messages.h"

#include <QPointer>
#include <QString>

#define LUMO_REGISTERED_MESSAGES(X)                                                               \
    X(WM_REFRESHTRANSPARENTWINDOW)                                                                \
    X(WM_ANIMATE)                                                                                 \
    X(WM_ISPRESSED)                                                                               \
    X(WM_TEMPLATEEXIT)                                                                            \
    X(WM_DATACHANGE)                                                                              \
    X(WM_SENDTOWND)                                                                               \
    X(WM_INSERTNODE)                                                                              \
    X(WM_DELETENODE)                                                                              \
    X(WM_COPYNODE)                                                                                \
    X(WM_PASTENODE)                                                                               \
    X(WM_GETPARENTNODETYPE)                                                                       \
    X(WM_SQLTEXTCHANGE)                                                                           \
    X(WM_BTNPRESSED)                                                                              \
    X(WM_TRANSACTIONTIP)                                                                          \
    X(WM_SETDEBUGMESSAGE)                                                                         \
    X(WM_REFRESHPRINTWINDOW)                                                                      \
    X(WM_CREATESHEET)                                                                             \
    X(WM_REMOVESHEET)                                                                             \
    X(WM_REFRESHVIEW)                                                                             \
    X(WM_SOCKETRET)                                                                               \
    X(WM_DEVELOPSIGN)                                                                             \
    X(WM_INITDATA)                                                                                \
    X(WM_DYNSENDMESSAGE)                                                                          \
    X(WM_SETRANGE)                                                                                \
    X(WM_SETPOS)                                                                                  \
    X(WM_NODESTROY)                                                                               \
    X(WM_PRINTPROGRESS)

// Inline variables are initialised in declaration order, so the names register in table order.
#define LUMO_DECLARE_MESSAGE(name) inline const UINT name = RegisterWindowMessage(QStringLiteral(#name));
LUMO_REGISTERED_MESSAGES(LUMO_DECLARE_MESSAGE)
#undef LUMO_DECLARE_MESSAGE

// The 27 names in registration order.
inline constexpr const char *kRegisteredMessageNames[] = {
#define LUMO_MESSAGE_NAME(name) #name,
    LUMO_REGISTERED_MESSAGES(LUMO_MESSAGE_NAME)
#undef LUMO_MESSAGE_NAME
};
inline constexpr int kRegisteredMessageCount =
    int(sizeof kRegisteredMessageNames / sizeof kRegisteredMessageNames[0]);

// The record of one sheet tab (WM_CREATESHEET, WM_REFRESHVIEW).
struct SheetRecord {
    int moduleId = 0;
    QString moduleName;
    int readOnly = 0;
    int noAdd = 0;
    int noDelete = 0;
    QString parameter;
    int viewLock = 0;
};

// lParam of WM_BTNPRESSED: the window that becomes the parent of a pop-up, and the menu command id
// of the module node.
struct OpenModuleRequest {
    QPointer<QObject> sender;
    int commandId = 0;
    // Decided as the module tree decides (a panel's button that opens a node by its number): a
    // user with the design right opens a window his department was not granted, read-only; anyone
    // else is told that he may not open it.
    bool asModuleTree = false;
    // Opens as the module tree opens a window: as a pop-up, whatever the node's show type.
    bool asPopUp = false;
};
