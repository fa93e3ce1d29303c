#pragma once
// The receiver of one asynchronous request of a data grid. The grid posts each request with a
// receiver of its own, so that the reply is matched to the request that asked for it: a reply
// that comes late (a newer page was asked for) or a second time is dropped, and a save reply
// finds its row by the key values it was sent for.
#include <QObject>
#include <QPointer>
#include <QString>

class CGridCtrl;

class GridReplyReceiver : public QObject {
    Q_OBJECT
public:
    GridReplyReceiver(CGridCtrl *grid, int ticket, int generation, int row, const QString &keys);

    int Ticket() const { return m_nTicket; }

protected:
    bool event(QEvent *event) override;

private:
    QPointer<CGridCtrl> m_pGrid;
    int m_nTicket;
    int m_nGeneration;
    int m_nRow;
    QString m_strKeys;
    bool m_bDone = false;
};
