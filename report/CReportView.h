#pragma once
// The report designer's view: the template of one report node painted at its real size in
// hundredths of a millimetre (y up, the paper's top-left corner at the origin, no zoom) in a
// scroll area, edited with the mouse, the dialog bar, the toolbar's layout commands and the
// property dialogs, and saved back into the node.
#include "report/PageMapping.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

class CReportBand;
class CReportCell;
class CReportCellBar;
class CReportPage;

enum ReportDesignCommand {
    ID_SPACE_ACROSS = 32809,
    ID_SPACE_DOWN = 32810,
    ID_SAME_WIDTH = 32811,
    ID_SAME_HEIGHT = 32812,
    ID_SAME_SIZE = 32813,
    ID_REPORT_PROPERTIES = 32822,
    ID_BAND_PROPERTIES = 32823,
    ID_CELL_ALIGN_LEFT = 32824,
    ID_CELL_ALIGN_RIGHT = 32825,
    ID_CELL_ALIGN_TOP = 32826,
    ID_CELL_ALIGN_BOTTOM = 32827,
    ID_INSERT_CELL = 32833,
    ID_DELETE_CELL = 32834,
    ID_CELL_PROPERTIES = 32835,
    ID_DELETE_ALL_BANDS = 32837,
    ID_SAVE_REPORT = 32838,
    ID_IMPORT_CELLS = 32860,
    ID_CHAIN_TOP_DOWN = 32941,
    ID_CHAIN_BOTTOM_UP = 32942,
    ID_CHAIN_RIGHT_LEFT = 32943,
    ID_CELL_CHAIN_LEFT_RIGHT = 32944,
    ID_EXIT_SYSTEM = 32780,
};

class CReportView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CReportView(QWidget *parent = nullptr);
    ~CReportView() override;

    int DragHandle = -1; // -1 none, 0 left, 1 bottom, 2 right, 3 top
    std::unique_ptr<CReportPage> DesignPage;
    CReportBand *CurBand = nullptr;
    CReportCell *CurCell = nullptr;
    int IsDragging = 0;
    QPoint LastPoint;
    int InsertArmed = -1; // 0: the next click inside a band inserts a cell
    int CtrlDown = 0;
    QList<CReportCell *> SelectedCells; // Ctrl-clicked cells in click order, not owned
    int IsModified = 0;
    // The version of the stored design the page stands on (opened, or saved since): a save stores
    // over that design only (DesignVersion.h).
    QString OpenedVersion;
    int NodeId = -1;
    int ParentNodeId = -1;

    // Runs after each successful save with the node id (the module tree's button update).
    std::function<void(int nodeId)> DesignSaved;

    void SetCellBar(CReportCellBar *bar);
    CReportCellBar *CellBar() const { return m_pBar; }

    // Reads the node's stored template, or starts the four default bands.
    void LoadReportDesign(int parentNodeId, int nodeId);
    // Stores the template in the node; true when the data service stored it.
    bool SaveReportDesign();
    // The scroll area: the paper enlarged by 20 mm each way.
    void SetPageScrollSizes(int widthMm, int heightMm);
    // The scroll area in hundredths of a millimetre.
    QSize ScrollSize() const { return m_scrollSize; }
    void UpdateCellBar(CReportCell *cell);

    // Mouse editing at a point in hundredths of a millimetre.
    void OnLButtonDown(const QPoint &point, bool ctrl);
    void OnMouseMove(const QPoint &point);
    void OnLButtonUp();
    // The toolbar's commands.
    void OnCommand(int id);

    // Device pixels per hundredth of a millimetre, and the mapping of the scrolled view.
    double PixelsPerUnit() const;
    PageMapping Mapping() const;
    QPoint ToLogical(const QPoint &pixel) const;
    // The whole view painted on any device.
    void Paint(QPainter &painter, const PageMapping &mapping, const QRectF &clientArea) const;

    // Repaints the view, fetching first the samples of query cells whose statement is new.
    void Redraw();
    // Removes a band's cells from the selection and the current cell (before it is deleted).
    void ForgetBand(const CReportBand *band);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void defaultTemplate();
    void updateScrollBars();
    void repaintBand(CReportBand *band);
    void onBarChanged(int id);
    void refreshQuerySamples();
    void forgetCell(const CReportCell *cell);

    // Layout commands.
    void alignCells(int id);
    void spaceAcross();
    void spaceDown();
    void sameSize(bool width, bool height);
    void chainCells(int id);
    void deleteCells();
    void deleteAllBands();
    // Property dialogs.
    void reportProperties();
    void bandProperties();
    void cellProperties();
    void importCells();

    CReportCellBar *m_pBar = nullptr;
    QSize m_scrollSize;
    CReportBand *m_pBandRepaint = nullptr;       // the band a pending in-place repaint is for
    QHash<const CReportCell *, QString> m_sampled; // query cell -> the statement last asked
};

// Sets the view's ids and builds its template.
void LoadReportDesign(int parentNodeId, CReportView *view, int nodeId);
