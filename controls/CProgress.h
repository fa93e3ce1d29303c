#pragma once
// The progress bar of designed windows (control kind 28): its statements and the controls it
// reports to, drawn as a plain bar.
#include "controls/PlainControl.h"

#include <QString>

class CProgress : public PlainControl {
    Q_OBJECT
public:
    explicit CProgress(QWidget *parent = nullptr);

    // Design values besides Name (Str1), loaded from the design record before CreateCtrl; the
    // hidden flag is not stored for this kind.
    QString RangeCtrl;         // Str2: control that shows the range
    QString RangeSql;          // Str3: range query (column Count)
    QString ProgressCtrl;      // Str4
    QString TipSql;            // Str5
    QString TipCtrl;           // Str6
    QString PageSql;           // Str7
    QString ItemSql;           // Str8: run per record
    QString SuccessSql;        // Str9
    QString FailureSql;        // Str10
    QString FinishSql;         // Str11
    QString PrepareSql;        // Str12
    QString SuccessCountCtrl;  // Str13
    QString FailureCountCtrl;  // Str14
};
