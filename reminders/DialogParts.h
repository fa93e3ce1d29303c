#pragma once
// Pieces the reminder and text-message dialogs share: their raised owner-drawn buttons with a
// tooltip, and the hand-over of posted replies (WM_SOCKETRET) to a handler.
#include <functional>

class CGetData;
class COwnerButton;
class QEvent;
class QString;
class QWidget;

// A raised owner-drawn button named by its id, with an optional tooltip.
COwnerButton *MakeDialogButton(QWidget *parent, int id, const QString &caption, const QString &tip);
// For WM_SOCKETRET: calls handler (reply tag, reply) and returns true; false for other events.
bool HandleSocketReply(QEvent *event, const std::function<void(int tag, const CGetData &reply)> &handler);
