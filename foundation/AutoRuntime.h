#pragma once
// One loaded automatic transaction: a row of table Auto, built by the main frame and handed to the
// reminder manager, which copies it.
#include <QDateTime>
#include <QString>

struct AutoRuntime {
    QString TransactionName;
    int TransactionType = 0;
    QString TransactionTip;
    QString SQLText;
    QString Parameter;
    int RunCircle = 0;   // run cycle in minutes
    QString RunCode;
    QDateTime StartTime; // the current time when the row's value is empty
    QString PostFilter;
    int AutoID = 0;      // the row's key and the id of its timer
};
