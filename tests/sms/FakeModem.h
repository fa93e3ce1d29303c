#pragma once
// A GSM modem on the far end of a pseudo-terminal, for the suites that run lumo-sms: echo until
// ATE0, OK, "+CMGF: 1" for the format question, the "> " prompt after AT+CMGS, then OK or
// +CMS ERROR for the message. Like a real modem it answers one command after the other; a slow
// one answers a message only once the program has written something more (it gave up waiting),
// and a deaf one never answers a message it took.
#include <QList>
#include <QSerialPort>
#include <QSet>

namespace smstest {

inline constexpr char kCtrlZ = 0x1a;
inline constexpr char kEscape = 0x1b;

class FakeModem : public QObject {
public:
    struct Message {
        QByteArray address;
        QByteArray body;
    };
    QList<QByteArray> commands;
    QList<Message> messages;
    QSet<QByteArray> refusedAddresses; // as the modem receives them
    enum class MessageAnswer { AtOnce, AfterTheWait, Never };
    // How the next messages are answered, first to last; then at once.
    QList<MessageAnswer> answers;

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
        // A held answer goes out before anything written after it is read.
        if (!m_held.isEmpty()) {
            reply(m_held);
            m_held.clear();
        }
        while (true) {
            if (!m_address.isEmpty()) {
                const qsizetype cancel = m_buffer.indexOf(kEscape);
                const qsizetype end = m_buffer.indexOf(kCtrlZ);
                if (cancel >= 0 && (end < 0 || cancel < end)) {
                    m_buffer.remove(0, cancel + 1);
                    m_address.clear();
                    continue;
                }
                if (end < 0)
                    return;
                const QByteArray body = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                messages.append({m_address, body});
                const QByteArray answer = refusedAddresses.contains(m_address)
                    ? QByteArray("\r\n+CMS ERROR: 500\r\n")
                    : QByteArray("\r\n+CMGS: 12\r\n\r\nOK\r\n");
                m_address.clear();
                switch (answers.isEmpty() ? MessageAnswer::AtOnce : answers.takeFirst()) {
                case MessageAnswer::AtOnce:
                    reply(answer);
                    break;
                case MessageAnswer::AfterTheWait:
                    // Answered only after what comes next, and before it is looked at.
                    if (!m_buffer.isEmpty()) {
                        reply(answer);
                        break;
                    }
                    m_held = answer;
                    return;
                case MessageAnswer::Never:
                    break;
                }
                continue;
            }
            const qsizetype end = m_buffer.indexOf('\r');
            if (end < 0)
                return;
            QByteArray command = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            // Escape outside a text does nothing.
            command.replace(kEscape, QByteArray());
            commands.append(command);
            if (m_echo)
                reply(command + "\r");
            if (command == "ATE0")
                m_echo = false;
            if (command.startsWith("AT+CMGS=\"")) {
                m_address = command.mid(9, command.size() - 10);
                reply("\r\n> ");
            } else if (command == "AT+CMGF?") {
                reply("\r\n+CMGF: 1\r\n\r\nOK\r\n");
            } else {
                reply("\r\nOK\r\n");
            }
        }
    }

    QSerialPort m_port;
    QByteArray m_buffer;
    QByteArray m_address;
    QByteArray m_held;
    bool m_echo = true;
};

} // namespace smstest
