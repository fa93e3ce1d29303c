#include "sms/core/GsmModem.h"

#include "platform/TextConvert.h"

#include <QDeadlineTimer>
#include <QList>

namespace {

constexpr char kCtrlZ = 0x1a;
constexpr char kEscape = 0x1b;

bool isFinal(const QByteArray &line)
{
    return line == "OK" || line == "ERROR" || line.startsWith("+CMS ERROR")
           || line.startsWith("+CME ERROR");
}

} // namespace

GsmModem::GsmModem(const QString &device, int baudRate, Charset charset, int replyMilliseconds)
    : m_device(device), m_baudRate(baudRate), m_charset(charset),
      m_replyMilliseconds(replyMilliseconds)
{
}

bool GsmModem::IsValidNumber(const QString &number)
{
    const QString digits = number.startsWith(u'+') ? number.mid(1) : number;
    if (digits.size() < 3 || digits.size() > 20)
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QByteArray GsmModem::Ucs2Hex(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 4);
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

bool GsmModem::Open(QString *reason)
{
    m_port.setPortName(m_device);
    m_port.setBaudRate(m_baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        *reason = QStringLiteral("串口%1无法打开: %2").arg(m_device, m_port.errorString());
        return false;
    }
    m_pending.clear();
    if (!expectOk("AT\r", reason) || !expectOk("ATE0\r", reason) || !expectOk("AT+CMGF=1\r", reason)) {
        Close();
        return false;
    }
    if (m_charset == Charset::Ucs2
        && (!expectOk("AT+CSCS=\"UCS2\"\r", reason) || !expectOk("AT+CSMP=17,167,0,8\r", reason))) {
        Close();
        return false;
    }
    return true;
}

void GsmModem::Close()
{
    if (m_port.isOpen())
        m_port.close();
}

bool GsmModem::command(const QByteArray &bytes, bool prompt, QByteArray *result)
{
    m_port.write(bytes);
    const QDeadlineTimer deadline(m_replyMilliseconds);
    while (true) {
        // Complete lines; echoed commands and information lines are passed over.
        while (true) {
            if (prompt) {
                const qsizetype at = m_pending.indexOf("> ");
                if (at >= 0) {
                    m_pending.remove(0, at + 2);
                    *result = "> ";
                    return true;
                }
            }
            const qsizetype end = m_pending.indexOf('\n');
            if (end < 0)
                break;
            const QByteArray line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            if (isFinal(line)) {
                *result = line;
                return true;
            }
        }
        if (m_port.bytesToWrite() > 0)
            m_port.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
        if (deadline.hasExpired())
            return false;
        if (m_port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            m_pending += m_port.readAll();
        else if (deadline.hasExpired())
            return false;
    }
}

bool GsmModem::expectOk(const QByteArray &bytes, QString *reason)
{
    QByteArray result;
    if (!command(bytes, false, &result)) {
        *reason = QStringLiteral("调制解调器无应答");
        return false;
    }
    if (result != "OK") {
        *reason = QString::fromLatin1(result);
        return false;
    }
    return true;
}

bool GsmModem::Send(const QString &number, const QString &text, QString *reason)
{
    if (!IsValidNumber(number)) {
        *reason = QStringLiteral("号码无效");
        return false;
    }
    QByteArray body;
    QByteArray address;
    if (m_charset == Charset::Ucs2) {
        address = Ucs2Hex(number);
        body = Ucs2Hex(text);
    } else {
        address = number.toLatin1();
        body = toGbk(text);
        // Ctrl-Z ends the text and Escape cancels it: such a text cannot be sent in this form.
        if (body.contains(kCtrlZ) || body.contains(kEscape)) {
            *reason = QStringLiteral("短信内容含有控制字符");
            return false;
        }
    }
    QByteArray result;
    if (!command("AT+CMGS=\"" + address + "\"\r", true, &result)) {
        *reason = QStringLiteral("调制解调器无应答");
        return false;
    }
    if (result != "> ") {
        *reason = QString::fromLatin1(result);
        return false;
    }
    if (!command(body + kCtrlZ, false, &result)) {
        // Cancel the message the modem may still be waiting for.
        m_port.write(QByteArray(1, kEscape));
        m_port.waitForBytesWritten(1000);
        *reason = QStringLiteral("调制解调器无应答");
        return false;
    }
    if (result != "OK") {
        *reason = QString::fromLatin1(result);
        return false;
    }
    return true;
}
