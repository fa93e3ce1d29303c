#pragma once
// The chart of designed windows (control kind 15): a hosted page (Assist/Chart/Chart.html) that
// draws the rows of the window's grid. The grid sends MT_REFRESH with itself as Sender; the chart
// builds its document from the grid's cells and hands it to the page's InitChart.
#include "controls/ChartDocument.h"
#include "controls/HostedPageView.h"

#include <QString>

#include <functional>

class CChartView : public HostedPageView {
    Q_OBJECT
public:
    explicit CChartView(QWidget *parent = nullptr);

    // Creates the window in parent at rect, visible unless hidden, and starts loading the chart
    // page. False without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: created shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // Reads the cells of a command's sending grid; false when the sender is no grid. Set by the
    // window builder.
    std::function<bool(QObject *sender, ChartGrid *grid)> ReadGrid;

    // Builds the document from the grid and hands it to the page, or keeps it until the page
    // has loaded (a later document replaces a kept one).
    void DrawChart(const ChartGrid &grid);

    // Design values besides Name (Str1) and Hidden, loaded from the design record before
    // CreateCtrl.
    QString MastGrid;      // Str2: source grid name (design and export only)
    QString SignField;     // Str3: X label field
    QString DataGetField;  // Str4: Y value fields, "field-colour" joined by ";"
    QString ChartCaption;  // Str5
    QString XCaption;      // Str6
    QString YCaption;      // Str7
    int ChartType = 1;     // Int5: 1, 2, 3, 5, 6, 8 or 9 draw; 4 and 7 none
    int LegendMode = 1;    // Int7: 0 horizontal, 1 vertical (not passed to the page)
    int XAngle = 0;        // Int8: angle of the X labels in degrees
    int Coordinate = 1;    // Int9: coordinate system 1 to 4 (not passed to the page)
    int ChartGetData = 0;  // Int11: 0 values by column, 1 by row

    // The document built before the page had loaded, handed over when it has.
    QString PendingDocument() const { return m_strPending; }

    // The page commands keep a page number; nothing sets a page count, so they draw nothing.
    int CurrentPage = 0;
    int PageCount = 0;

protected:
    bool event(QEvent *e) override;
    void OnDocumentComplete(bool ok) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    LRESULT gotoPage(const QString &controlName);

    QString m_strPending;
};
