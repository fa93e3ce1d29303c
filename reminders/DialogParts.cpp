/*
 * Builds numbered dialog buttons and unpacks posted request replies for a handler.
 */
#include "reminders/DialogParts.h"

#include "controls/COwnerButton.h"
#include "data/CGetData.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"

COwnerButton *MakeDialogButton(QWidget *parent, int id, const QString &caption, const QString &tip)
{
    auto *button = new COwnerButton(parent);
    button->setObjectName(QString::number(id));
    button->setText(caption);
    button->SetFlat(false);
    if (!tip.isEmpty())
        button->SetTooltipText(tip);
    return button;
}

bool HandleSocketReply(QEvent *event, const std::function<void(int, const CGetData &)> &handler)
{
    platform::WindowMessage *message = platform::asWindowMessage(event);
    if (!message || message->message() != WM_SOCKETRET)
        return false;
    // The message carries the reply's address. With a null address the handler is not called, but
    // the event still counts as handled, with result 0, so the dialog does not process it further.
    if (const auto *reply = reinterpret_cast<const CGetData *>(message->lParam))
        handler(int(message->wParam), *reply);
    message->result = 0;
    return true;
}
