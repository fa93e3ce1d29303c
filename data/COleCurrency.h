#pragma once
// A currency value with a status, as the class library's COleCurrency carries it: a 64-bit
// number of ten-thousandths.
#include <QString>

class COleCurrency {
public:
    enum CurrencyStatus { valid = 0, invalid = 1, null = 2 };

    COleCurrency() = default;
    static COleCurrency FromDouble(double value);

    CurrencyStatus GetStatus() const { return m_status; }
    void SetStatus(CurrencyStatus status) { m_status = status; }
    qint64 m_cur = 0; // value times 10,000
    double toDouble() const { return double(m_cur) / 10000.0; }

    // The value as the system's number text: no grouping, no trailing zeros ("1234.5", "0").
    QString Format() const;
    // The value with that many decimals (0 to 15; any other count gives 2), rounded half away
    // from zero in decimal: no double stands between the stored amount and its text.
    QString FormatFixed(int decimals) const;
    // Reads a number; decimal text exactly (rounded at the fifth decimal). False and status
    // invalid when the text is none or out of range.
    bool ParseCurrency(const QString &text);

private:
    CurrencyStatus m_status = valid;
};
