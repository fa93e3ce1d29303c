#pragma once
// The panel designer's view: a scrolling canvas with the panel window, on which text, picture and
// button items are placed, selected (Ctrl adds to a multiple selection), moved and sized with the
// tracker, aligned, spaced, edited in their property dialogs, shown page by page and saved as one
// row of table Navigate. A red guide shows the area the navigation view offers at run time.
#include "data/SharedConnection.h"
#include "navigation/NavTracker.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QScrollArea>

class CDlgFile1;
class CNavigateDlg;

class CTransView : public QScrollArea {
    Q_OBJECT
public:
    enum Command {
        ID_TEXT_TOOL = 32853,
        ID_PICTURE_TOOL = 32854,
        ID_BUTTON_TOOL = 32855,
        ID_PROPERTIES = 32859,
        ID_DELETE_CURRENT = 32856,
        ID_DELETE_ALL = 32837,
        ID_SAVE = 32858,
        ID_ALIGN_LEFT = 32805,
        ID_ALIGN_RIGHT = 32806,
        ID_ALIGN_TOP = 32807,
        ID_ALIGN_BOTTOM = 32808,
        ID_SPACE_ACROSS = 32809,
        ID_SPACE_DOWN = 32810,
        ID_SAME_WIDTH = 32811,
        ID_SAME_HEIGHT = 32812,
        ID_SAME_SIZE = 32813,
    };

    // guideView: the window whose size the run-time guide shows (the navigation view); may be null.
    explicit CTransView(QWidget *guideView = nullptr, QWidget *parent = nullptr);
    ~CTransView() override;

    void OnInitialUpdate();
    // An empty panel for -1, else the row through the request road.
    void LoadPanelById(int id);
    // The first row with the name, through the database connection (taken for the read only).
    void LoadPanelByName(SharedConnection db, const QString &name);
    void CreateItems(const CDlgFile1 &root);
    void ShowDesignPage();
    // A toolbar command; false for an id the view does not know.
    bool OnCommand(int id);

    // Mouse handling in canvas coordinates.
    void OnLButtonDown(const QPoint &point);
    void OnMouseMove(const QPoint &point, bool leftDown);
    void OnLButtonUp(const QPoint &point);
    bool HitTestItems(const QPoint &point);
    void PlaceItem(const QPoint &point);

    void AlignSelection(int command);
    void DeleteCurrent();
    void DeleteAll();
    // Saves the panel; true when stored.
    bool OnSavePanel();
    // The property dialog of the selected item.
    void OnProperties();
    // The root record of the panel as it stands.
    std::unique_ptr<CDlgFile1> BuildRoot() const;

    // Even spacing of rectangles along x (horizontal) or y; the first rectangle at the smallest
    // edge stays, the others follow it nearest first. Fewer than three: unchanged.
    static QList<QRect> EvenSpacing(const QList<QRect> &rects, bool horizontal);
    // One rectangle aligned or sized to the reference by an alignment command.
    static QRect AlignedRect(const QRect &rect, const QRect &reference, int command);

    QWidget *Canvas() const { return widget(); }
    // An item's rectangle in canvas coordinates.
    QRect ItemRect(const QWidget *item) const;

    CNavigateDlg *PanelWindow = nullptr;
    NavTracker Tracker;
    QPointer<QWidget> Selected;
    int ArmedTool = -1;
    int Dragging = 0;
    QPoint MousePoint;
    int MultiSelect = 0;
    QList<QPair<QWidget *, NavTracker>> Selection;
    int MaxPage = 0;
    int DesignPage = -1;
    int PanelId = -1;
    QString PanelName;
    // The version of the stored panel the canvas stands on (opened, or saved since): a save
    // stores over that panel only (DesignVersion.h). For a new panel whose first save's reply was
    // lost, the version that save sent.
    QString OpenedVersion;
    QList<QWidget *> Items;

signals:
    // The panel was stored (a new panel has its AutoID in PanelId).
    void PanelSaved();

private:
    // Opens the stored panel again in place of the canvas's (its changes go).
    void reloadPanel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintCanvas(QPainter &painter);
    void openPanel(std::unique_ptr<CDlgFile1> root);
    void addItem(QWidget *item);
    void clearSelection();
    void selectPanel();
    void setCanvasSize(const QSize &size);
    bool isItem(const QWidget *window) const;

    QPointer<QWidget> m_guideView;
    int m_trackHit = -1;      // the hit code being dragged, -1 when none
    QPoint m_trackStart;
    QRect m_trackRect;
};
