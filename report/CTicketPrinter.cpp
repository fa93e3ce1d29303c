/*
 * Prints tickets over a serial line, one for each stored page. PrintTickets fills the action text
 * from a page and hands it to Print, which resolves the port name to a device, opens it, writes
 * the converted bytes and closes it again. Failures to open or write are reported in a message box
 * where they occur.
 */
#include "report/CTicketPrinter.h"

#include "platform/Prompt.h"
#include "report/core/CReportBand.h"
#include "report/core/ReportPageStore.h"
#include "report/core/TicketBytes.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"

#include <QRegularExpression>

namespace {

// Writes wait this long at most: a printer that takes no bytes does not hold the worker forever.
constexpr int kWriteTimeoutMs = 20000;

void tell(const QString &text)
{
    MainWindowMessageBox(text, QStringLiteral("提示"), platform::MB_OK);
}

} // namespace

// The match ignores case and surrounding blanks. Without a setting, "com3" becomes /dev/ttyS2, as
// COM numbers start at 1 and ttyS numbers at 0.
QString TicketPortDevice(const QString &printPort)
{
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(printPort.trimmed());
    if (!match.hasMatch())
        return printPort;
    const int n = match.captured(1).toInt();
    const QString configured = ReadSetting(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n));
    return configured.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : configured;
}

bool CTicketPrinter::open(const QString &port)
{
    if (m_port.isOpen())
        m_port.close();
    m_port.setPortName(TicketPortDevice(port));
    if (!m_port.open(QIODevice::ReadWrite)) {
        tell(QStringLiteral("此通讯口已被占用或损坏!"));
        return false;
    }
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal has no modem lines and refuses them: that is no error for printing.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    // Clears any error left by the two calls above, so that errorString in write does not report a
    // refused modem line.
    m_port.clearError();
    return true;
}

bool CTicketPrinter::write(const QByteArray &bytes)
{
    if (!m_port.isOpen()) {
        if (!m_toldNotConnected)
            tell(QStringLiteral("打印机还没有连接!"));
        m_toldNotConnected = true;
        return false;
    }
    // The port only buffers the bytes here, so the loop waits until the buffer is empty. The limit
    // applies to each wait, not to the whole ticket; a failed wait sets -1, which ends the loop
    // and fails the size check below.
    qint64 written = m_port.write(bytes);
    while (written >= 0 && m_port.bytesToWrite() > 0)
        if (!m_port.waitForBytesWritten(kWriteTimeoutMs))
            written = -1;
    if (written != bytes.size()) {
        tell(QStringLiteral("小票打印机写入失败,本张小票未打印完:%1").arg(m_port.errorString()));
        return false;
    }
    return true;
}

bool CTicketPrinter::Print(const QString &port, const QString &text)
{
    m_toldNotConnected = false;
    if (!open(port))
        return false;
    const bool written = write(TicketBytes(text));
    // Closed after a failed write too, so the next ticket starts with a fresh open.
    m_port.close();
    return written;
}

void PrintTickets(ReportPageStore &store, const QString &port, const QString &actionText)
{
    CTicketPrinter printer;
    // Pages that do not load are skipped, and a ticket that fails does not stop those after it.
    for (int number : store.StoredPages())
        if (std::unique_ptr<CReportBand> page = store.Load(number))
            printer.Print(port, FillTicket(actionText, *page));
}
