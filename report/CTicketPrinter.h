#pragma once
// The ticket printer on a serial port: opens the port at 9600 baud, 8 data bits, no parity, one
// stop bit with DTR and RTS raised, and writes the ESC/POS bytes of one ticket.
#include <QSerialPort>
#include <QString>

class ReportPageStore;

class CTicketPrinter {
public:
    // One ticket: the bytes of the filled action text. False when the port does not open
    // ("此通讯口已被占用或损坏!") or a write fails; the user is told either way.
    bool Print(const QString &port, const QString &text);

private:
    bool open(const QString &port);
    bool write(const QByteArray &bytes);

    QSerialPort m_port;
    bool m_toldNotConnected = false;
};

// The device of a port name: "COMn" is system.ini [Ports] COMn, by default /dev/ttyS(n-1); any
// other name (a device path) is used as it stands.
QString TicketPortDevice(const QString &printPort);

// One ticket per stored page, in page order, each from a fresh copy of the action text filled
// with that page's values.
void PrintTickets(ReportPageStore &store, const QString &port, const QString &actionText);
