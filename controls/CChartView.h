#pragma once
// The chart of designed windows (control kind 15): its settings, drawn as a plain placeholder.
#include <QString>
#include <QWidget>

class CChartView : public QWidget {
    Q_OBJECT
public:
    explicit CChartView(QWidget *parent = nullptr);

    // Creates the window in parent at rect, visible unless hidden; false without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // Design values, loaded from the design record before CreateCtrl.
    QString Name;          // Str1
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
    int Hidden = 0;        // Ext1

protected:
    void paintEvent(QPaintEvent *event) override;
};
