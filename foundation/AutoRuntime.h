#pragma once
// One loaded automatic transaction: a row of table Auto, built by the main frame and handed to the
// reminder manager, which copies it.
#include <QDateTime>
#include <QString>

// TransactionType: a prompt transaction reminds of its rows, a background one only runs.
inline constexpr int AUTO_PROMPT = 0;
inline constexpr int AUTO_BACKGROUND = 1;

struct AutoRuntime {
    QString TransactionName;
    int TransactionType = 0;
    QString TransactionTip;
    QString SQLText;
    QString Parameter;
    int RunCircle = 0;   // run cycle in minutes
    QString RunCode;
    QDateTime StartTime; // invalid when the row's value is empty or unreadable: due at once
    bool StartTimeUnreadable = false; // the row held a text that is not a date
    QString PostFilter;
    int AutoID = 0;      // the row's key and the id of its timer
};
