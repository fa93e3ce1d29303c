#include "sms/core/GsmModem.h"

#include "platform/TextConvert.h"
#include "sms/outbox/SmsNumbers.h"
#include "sms/outbox/SmsOutboxFile.h"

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

// A modem that did not answer a message within the reply time may still be sending it: it gets
// this many reply times more to answer before its outcome is given up as unknown.
constexpr int kLateAnswerFactor = 4;

const char kSyncQuestion[] = "AT+CMGF?\r";

// What the late answer of a message says: 1 sent, 0 refused (reason), -1 nothing to tell.
int lateMessageAnswer(const QList<QByteArray> &late, QString *reason)
{
    bool accepted = false;
    for (const QByteArray &line : late) {
        if (line.startsWith("+CMGS:"))
            accepted = true;
        else if (line == "OK" && accepted)
            return 1;
        else if (line == "ERROR" || line.startsWith("+CMS ERROR") || line.startsWith("+CME ERROR")) {
            *reason = QString::fromLatin1(line);
            return 0;
        }
    }
    return -1;
}


} // namespace

GsmModem::GsmModem(const QString &device, int baudRate, Charset charset, int replyMilliseconds)
    : m_device(device), m_baudRate(baudRate), m_charset(charset),
      m_replyMilliseconds(replyMilliseconds)
{
}

bool GsmModem::IsValidNumber(const QString &number)
{
    return IsValidSmsNumber(number);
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
    // Whatever an earlier pass left unanswered is answered and passed over first.
    QList<QByteArray> late;
    if (!resync(&late, m_replyMilliseconds)) {
        *reason = QStringLiteral("调制解调器无应答");
        Close();
        return false;
    }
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

bool GsmModem::nextLine(const QDeadlineTimer &deadline, bool prompt, QByteArray *line)
{
    while (true) {
        if (prompt) {
            const qsizetype at = m_pending.indexOf("> ");
            if (at >= 0) {
                m_pending.remove(0, at + 2);
                *line = "> ";
                return true;
            }
        }
        const qsizetype end = m_pending.indexOf('\n');
        if (end >= 0) {
            *line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            // A prompt answered late leads the next line; a cancelled text leaves nothing else.
            if (line->startsWith("> "))
                *line = line->mid(2).trimmed();
            if (line->isEmpty() || *line == ">")
                continue;
            return true;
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

bool GsmModem::command(const QByteArray &bytes, bool prompt, QByteArray *result)
{
    m_port.write(bytes);
    const QDeadlineTimer deadline(m_replyMilliseconds);
    QByteArray line;
    // Echoed commands and information lines are passed over.
    while (nextLine(deadline, prompt, &line))
        if (line == "> " || isFinal(line)) {
            *result = line;
            return true;
        }
    m_outOfStep = true;
    return false;
}

bool GsmModem::resync(QList<QByteArray> *late, int milliseconds)
{
    // Escape ends a text the modem may still wait for; the question's answer is known by its
    // information line, which no other command here gives.
    m_port.write(QByteArray(1, kEscape));
    m_port.write(kSyncQuestion);
    const QDeadlineTimer deadline(milliseconds);
    bool answered = false;
    QByteArray line;
    while (nextLine(deadline, false, &line)) {
        if (!answered) {
            if (line.startsWith("+CMGF:"))
                answered = true;
            else if (line != QByteArray(kSyncQuestion).trimmed())
                late->append(line);
        } else if (isFinal(line)) {
            m_outOfStep = false;
            return true;
        }
    }
    return false;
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

GsmModem::Outcome GsmModem::Send(const QString &number, const QString &text, QString *reason)
{
    if (!IsValidNumber(number)) {
        *reason = QStringLiteral("号码无效");
        return Outcome::Failed;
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
            return Outcome::Failed;
        }
    }
    // A command left unanswered before: its late answer is read for it, not for this message.
    if (m_outOfStep) {
        QList<QByteArray> late;
        if (!resync(&late, m_replyMilliseconds)) {
            *reason = QStringLiteral("调制解调器无应答");
            Close();
            return Outcome::Failed;
        }
    }
    QByteArray result;
    if (!command("AT+CMGS=\"" + address + "\"\r", true, &result)) {
        // The text never went: the modem sends nothing; a prompt that comes late is cancelled.
        *reason = QStringLiteral("调制解调器无应答");
        return Outcome::Failed;
    }
    if (result != "> ") {
        *reason = QString::fromLatin1(result);
        return Outcome::Failed;
    }
    if (command(body + kCtrlZ, false, &result)) {
        if (result == "OK")
            return Outcome::Sent;
        *reason = QString::fromLatin1(result);
        return Outcome::Failed;
    }
    // The modem took the text and has not answered yet: its answer is waited for a while longer,
    // in step with the modem again, and tells the outcome; without it the outcome is unknown.
    QList<QByteArray> late;
    const bool inStep = resync(&late, m_replyMilliseconds * kLateAnswerFactor);
    switch (lateMessageAnswer(late, reason)) {
    case 1:
        return Outcome::Sent;
    case 0:
        return Outcome::Failed;
    default:
        break;
    }
    *reason = SmsOutcomeUnknownReason();
    if (!inStep)
        Close();
    return Outcome::Unknown;
}
