#pragma once
// Reading the login reply: the session values of the totals document and the user's rights tree.
#include "foundation/UserFunctionNode.h"

#include <QDateTime>
#include <QHash>
#include <QString>

class CGetData;
class CMainFrame;

// KEY attribute -> text of every ITEM element of a Contents document (keys kept as written).
QHash<QString, QString> ReadContentsItems(const QString &xml);

// A yes/no column as the engines send it: "-1" or "1" (bit columns), "true"; 1 when set, else 0.
int FlagValue(const QString &text);

// The rows of a DATA rights document whose NODESHOW is not 0, in document order. A number a row
// lacks reads as 0 (it does not take the previous row's value).
UserFunctionTree ReadRightsRows(const QString &xml);

// The design-change time of a LASTTIME text ("yyyy-MM-dd HH:mm:ss", or the locale's form);
// invalid for an empty or unreadable text.
QDateTime ReadLastTime(const QString &text);

// Stores the reply's values: g_nSessionToken, the session texts and numbers, and (with a frame)
// the frame's AutoSet text, navigation-panel name, design-change time and rights tree.
void ApplyLoginReply(const CGetData &reply, CMainFrame *frame);
