#pragma once
// A GSM modem on the far end of a pseudo-terminal, for the suites that run lumo-sms: echo until
// ATE0, OK, the "> " prompt after AT+CMGS, then OK or +CMS ERROR for the message.
#include <QList>
#include <QSerialPort>
#include <QSet>

namespace smstest {

inline constexpr char kCtrlZ = 0x1a;

class FakeModem : public QObject {
public:
    struct Message {
        QByteArray address;
        QByteArray body;
    };
    QList<QByteArray> commands;
    QList<Message> messages;
    QSet<QByteArray> refusedAddresses; // as the modem receives them

    bool open(const QString &device)
    {
        m_port.setPortName(device);
        if (!m_port.open(QIODevice::ReadWrite))
            return false;
        connect(&m_port, &QSerialPort::readyRead, this, [this] { onData(); });
        return true;
    }

private:
    void reply(const QByteArray &bytes)
    {
        m_port.write(bytes);
        m_port.flush();
    }

    void onData()
    {
        m_buffer += m_port.readAll();
        while (true) {
            if (!m_address.isEmpty()) {
                const qsizetype end = m_buffer.indexOf(kCtrlZ);
                if (end < 0)
                    return;
                const QByteArray body = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                messages.append({m_address, body});
                reply(refusedAddresses.contains(m_address) ? QByteArray("\r\n+CMS ERROR: 500\r\n")
                                                           : QByteArray("\r\n+CMGS: 12\r\n\r\nOK\r\n"));
                m_address.clear();
                continue;
            }
            const qsizetype end = m_buffer.indexOf('\r');
            if (end < 0)
                return;
            const QByteArray command = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            commands.append(command);
            if (m_echo)
                reply(command + "\r");
            if (command == "ATE0")
                m_echo = false;
            if (command.startsWith("AT+CMGS=\"")) {
                m_address = command.mid(9, command.size() - 10);
                reply("\r\n> ");
            } else {
                reply("\r\nOK\r\n");
            }
        }
    }

    QSerialPort m_port;
    QByteArray m_buffer;
    QByteArray m_address;
    bool m_echo = true;
};

} // namespace smstest
