#pragma once
// The chart of designed windows (control kind 15): its settings, drawn as a plain placeholder.
#include "controls/PlainControl.h"

#include <QString>

class CChartView : public PlainControl {
    Q_OBJECT
public:
    explicit CChartView(QWidget *parent = nullptr);

    // Design values besides Name (Str1) and Hidden, loaded from the design record before
    // CreateCtrl.
    QString MastGrid;      // Str2: source grid name
    QString SignField;     // Str3: X label field
    QString DataGetField;  // Str4: Y value fields, "field-colour" joined by ";"
    QString ChartCaption;  // Str5
    QString XCaption;      // Str6
    QString YCaption;      // Str7
    int ChartType = 0;     // Int5: 1, 2, 3, 5, 6, 8 or 9; 0 none
    int LegendMode = 1;    // Int7: 0 horizontal, 1 vertical
    int XAngle = 0;        // Int8: angle of the X labels in degrees
    int Coordinate = 1;    // Int9: coordinate system 1 to 4
    int ChartGetData = 0;  // Int11: 0 values by column, 1 by row

protected:
    QString Note() const override { return ChartCaption; }
};
