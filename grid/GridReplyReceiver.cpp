/*
 * Takes the reply message of one request and passes it to the grid with the ticket, generation,
 * row and keys stored at construction. Other events go to QObject; after delivery the receiver
 * deletes itself.
 */
#include "grid/GridReplyReceiver.h"

#include "data/CGetData.h"
#include "grid/CGridCtrl.h"
#include "platform/Messages.h"
#include "foundation/WindowMessages.h"

GridReplyReceiver::GridReplyReceiver(CGridCtrl *grid, int ticket, int generation, int row,
                                     const QString &keys)
    : QObject(grid), m_pGrid(grid), m_nTicket(ticket), m_nGeneration(generation), m_nRow(row),
      m_strKeys(keys)
{
}

bool GridReplyReceiver::event(QEvent *e)
{
    platform::WindowMessage *msg = platform::asWindowMessage(e);
    if (!msg || msg->message() != WM_SOCKETRET)
        return QObject::event(e);
    msg->result = 0;
    // Only the first reply counts.
    if (m_bDone || !m_pGrid)
        return true;
    // Set before the delivery, so a second reply arriving while the first is still being handled
    // is dropped.
    m_bDone = true;
    // The grid, and this receiver with it, may be closed by the reply's handling.
    QPointer<GridReplyReceiver> self(this);
    m_pGrid->DeliverTicketReply(m_nTicket, m_nGeneration, m_nRow, m_strKeys, int(msg->wParam),
                                reinterpret_cast<CGetData *>(msg->lParam));
    // The guard is null if handling destroyed this object; members must not be touched then.
    if (self)
        deleteLater();
    return true;
}
