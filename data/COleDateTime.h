#pragma once
// A date and time with a status, as the class library's COleDateTime carries it: valid, invalid
// or null. The default value is the zero date, 30 December 1899 at midnight, valid.
#include <QDateTime>
#include <QString>

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime();
    explicit COleDateTime(const QDateTime &value);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    QDateTime value() const { return m_value; }

    // strftime-style format (%Y %m %d %H %M %S %y %%); empty for a null or invalid value.
    QString Format(const QString &format) const;
    // Reads "2024-03-05 10:20:30", "2024/3/5", "2024/3/5 10:20", "10:20:30", "10:20" and the like
    // (a time alone on the zero date), the same in every locale; false and status invalid when
    // the text is no date.
    bool ParseDateTime(const QString &text);

    static QDateTime ZeroDate();

private:
    QDateTime m_value;
    DateTimeStatus m_status = valid;
};
