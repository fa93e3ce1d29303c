#pragma once
// A GSM modem on a serial port, driven with AT commands in text mode. Texts go to the modem in
// UCS2 (hexadecimal UTF-16, character set "UCS2") or as GBK bytes, as the modem is configured.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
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

    enum class Outcome {
        Sent,
        Failed,  // not sent: the modem refused, or never took the text
        Unknown, // the text went to the modem but no answer came: it may have been sent
    };
    // Sends one message; Failed with the modem's reason ("ERROR", "+CMS ERROR: n", a number or
    // text the modem cannot take, no answer before the text went). A command the modem does not
    // answer within the reply time puts the modem in step again before anything else is sent
    // (its late answer is read as that command's, never as the next one's); when it does not
    // answer that either, the outcome is Unknown and the modem is closed (the pass ends).
    Outcome Send(const QString &number, const QString &text, QString *reason);

    // A number the modem may be given (IsValidSmsNumber).
    static bool IsValidNumber(const QString &number);
    // The UCS2 form of a text: four hexadecimal digits (upper case) per UTF-16 unit.
    static QByteArray Ucs2Hex(const QString &text);

private:
    // Cancels a text the modem may wait for and asks for its message format; every line before
    // that question's answer is a late answer of an earlier command and goes to *late. False when
    // the modem does not answer within the longer wait of a late answer.
    bool resync(QList<QByteArray> *late, int milliseconds);
    // The next complete line (trimmed, empty lines passed over) or, when prompt is set, the "> "
    // prompt; false at the deadline.
    bool nextLine(const QDeadlineTimer &deadline, bool prompt, QByteArray *line);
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
    // A command went unanswered: the modem is put in step again before the next one.
    bool m_outOfStep = false;
};
