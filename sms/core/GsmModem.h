#pragma once
// A GSM modem on a serial port, driven with AT commands in text mode. Texts go to the modem in
// UCS2 (hexadecimal UTF-16, character set "UCS2") or as GBK bytes, as the modem is configured.
#include <QByteArray>
#include <QSerialPort>
#include <QString>

class GsmModem {
public:
    enum class Charset { Ucs2, Gbk };

    GsmModem(const QString &device, int baudRate, Charset charset, int replyMilliseconds);

    // Opens the port and sets the modem up (echo off, text mode, character set). False with the
    // reason when the port does not open or the modem refuses.
    bool Open(QString *reason);
    void Close();
    bool IsOpen() const { return m_port.isOpen(); }

    // Sends one message; false with the modem's reason ("ERROR", "+CMS ERROR: n", a time-out, a
    // number or text the modem cannot take).
    bool Send(const QString &number, const QString &text, QString *reason);

    // A number the modem may be given: an optional "+", then 3 to 20 digits.
    static bool IsValidNumber(const QString &number);
    // The UCS2 form of a text: four hexadecimal digits (upper case) per UTF-16 unit.
    static QByteArray Ucs2Hex(const QString &text);

private:
    // Writes the command and reads up to a final result (OK, ERROR, +CMS/+CME ERROR) or, when
    // prompt is set, up to the "> " prompt. The final line (or "> ") goes to result.
    bool command(const QByteArray &bytes, bool prompt, QByteArray *result);
    bool expectOk(const QByteArray &bytes, QString *reason);

    QSerialPort m_port;
    QString m_device;
    int m_baudRate;
    Charset m_charset;
    int m_replyMilliseconds;
    QByteArray m_pending;
};
