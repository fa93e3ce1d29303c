#pragma once
// The window designer's canvas: the designed window (a pop-up data window) inside a drawn frame
// of its stored outer size, with live controls of their run-time classes, always shown. A
// transparent overlay above the window takes all mouse and key input, paints the trackers and
// the reference lines, and runs one press-move-release drag at a time. The canvas loads a
// module node's stored design, keeps a flat list of every control at every depth, places,
// selects, moves, deletes, converts, aligns and sizes controls, and saves the live window back
// as the node's design.
#include "controls/CtrlEntry.h"
#include "designer/DesignTracker.h"
#include "designer/ToolLayouts.h"

#include <QLine>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CDlgFile1;
class CMyLog;
class DesignOverlay;

// One picked control with its own hatched tracker (canvas coordinates).
struct SelectionPair {
    QPointer<QWidget> control;
    DesignTracker tracker;
};

class CDlgView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int ID_SAVE_DESIGN = 32802;

    explicit CDlgView(QWidget *parent = nullptr);
    ~CDlgView() override;

    // Loads the node's stored design onto the canvas (once, right after the frame is shown).
    void LoadDesign(int parentId, int parentNodeType, int nodeId, int nodeType);
    // Builds the controls of one container (the designed window, a group box, a tab page) into
    // list, recursing into containers.
    void CreateDesignControls(const std::vector<std::unique_ptr<CDlgFile1>> &children,
                              QWidget *container, QList<CtrlEntry> *list);
    // 保存当前设置: stores the live window as the node's design; reports in a message box.
    // True when the design was stored.
    bool OnSaveDesign();
    // One record per control of the container whose window sits in it, recursing into
    // containers; SaveFirst records go to the front.
    void BuildDesignRecords(std::vector<std::unique_ptr<CDlgFile1>> &children, QWidget *container,
                            const QList<CtrlEntry> &list);
    // The root record of the live window with all its controls; null without a window.
    std::unique_ptr<CDlgFile1> BuildRootRecord();

    // Runs a command of the designer's toolbars: an insert command arms its tool, the others act.
    void OnCommand(int id);

    // Input, in canvas (surface) coordinates; the overlay hands its mouse events here.
    void OnPress(const QPoint &point, Qt::KeyboardModifiers modifiers);
    void OnMove(const QPoint &point, Qt::MouseButtons buttons);
    void OnRelease(const QPoint &point);
    void OnCtrlKey(bool down) { MultiSelect = down ? 1 : 0; }

    // Placing (the armed tool at a point of the canvas): true when the point lay in the window.
    bool PlaceArmedTool(const QPoint &point);
    // A new control of the kind at the point of the container; null when it cannot be made.
    QWidget *CreateControlOfKind(int kind, QWidget *container, const QPoint &at);
    // Creates the planned controls in the container; returns those created.
    QList<QWidget *> PlaceControls(const QList<PlannedControl> &plan, QWidget *container);
    // Binds a record-count or page-button group to the first control named names.grid: a grid
    // or an icon view gets the three control names; any other kind nothing.
    void BindGridNames(const GridRecordNames &names);
    // The kind's word and the first number no control of that kind carries.
    QString MakeDefaultControlName(int kind) const;

    // Selecting: picks the control or the window at the point; true when something was picked.
    bool SelectAtPoint(const QPoint &point);

    void OnDeleteSelected();
    void OnDeleteAll();
    void OnConvertControl();
    void OnTabOrder();
    void OnControlProperties();
    // The alignment, sizing, spacing and chaining commands on the selection list.
    void OnLayoutCommand(int command);
    // The canvas list again from the window's list: each control followed, depth first, by the
    // controls of its group box or of each of its tab pages.
    void RebuildControlList();

    CMyLog *DesignedWindow() const { return m_pDlg; }
    QWidget *Surface() const { return m_surface; }
    QWidget *Overlay() const;
    // A widget's rectangle in canvas coordinates.
    QRect CanvasRect(const QWidget *widget) const;
    // The designed window's outer rectangle (frame and caption included) in canvas coordinates.
    QRect WindowRect() const;
    // The container list a control is entered in (its window's, group box's or tab page's).
    QList<CtrlEntry> *ContainerListOf(const QWidget *control);
    // The container list of a container window; null when it is none.
    QList<CtrlEntry> *ContainerList(QWidget *container);

    int NodeId = -1;
    int NodeType = 0;
    int ParentId = -1;
    int ParentNodeType = 0;
    // Every control on the canvas at every depth, the designed window's own entry first.
    QList<CtrlEntry> ControlList;
    QPointer<QWidget> SelectedControl;
    DesignTracker Tracker{QRect(10, 10, 90, 90), DesignTracker::Solid};
    QPoint LastPoint;
    int ArmedTool = -1;
    int MultiSelect = 0;
    QList<SelectionPair> SelectionList;
    int Modified = 0;
    // The version of the stored design the canvas stands on (opened, or saved since): a save
    // stores over that design only (DesignVersion.h).
    QString OpenedVersion;
    // Names of the grids removed since the last save: their triggers, calculations and
    // messages go after the next successful save unless a saved control carries the name.
    QStringList RemovedGrids;
    // Controls renamed in a property dialog since the last save, oldest first: their triggers,
    // calculations and text-message rules move to the new name with the next successful save.
    QList<QPair<QString, QString>> RenamedControls;
    // Notes a rename; a chain of renames is kept as one from the first name to the last.
    void NoteControlRenamed(const QString &from, const QString &to);
    // The name the stored design gives the control now named name: its name before the renames
    // noted since the last save, else name itself. Rules stay under that name until the save.
    QString StoredNameOf(const QString &name) const;
    // After a successful save: the node id and the saved window type, for the module tree's
    // button of the node. Set by whoever opens the designer.
    std::function<void(int nodeId, int windowType)> DesignSaved;
    // The size of the main window's current view, for the red reference lines; none drawn
    // while it gives an invalid size.
    std::function<QSize()> ReferenceSize;

    // The red reference lines at the main window's view size: (W, 0) to (W, H + 25) to
    // (0, H + 25); none without a valid size.
    QList<QLine> ReferenceLines() const;
    // Paints the reference lines and the trackers (the overlay's paint).
    void PaintOverlay(class QPainter &painter);

private:
    // Makes the designed window at its outer size inside the drawn frame.
    void createWindow(const QSize &outer);
    void placeWindow(const QSize &outer);
    QWidget *buildControl(CDlgFile1 &record, QWidget *container);
    void enterControl(const QString &name, QWidget *control, QWidget *container);
    void finishDrag(const QPoint &point);
    void moveControlTo(QWidget *control, const QRect &canvasRect);
    void noteRemovedGrids(QWidget *control);
    // After a deletion or conversion: the selection empties, the canvas list is rebuilt and the
    // design is marked changed.
    void controlsRemoved();
    void clearSelectionList() { SelectionList.clear(); }
    // Appends the control with its hatched tracker unless it is listed already.
    void addToSelection(QWidget *control);
    bool isWindowSelected() const;
    void deleteRulesOfRemovedGrids(const CDlgFile1 &saved);
    // Opens the stored design again in place of the canvas's (its changes go).
    void reloadDesign();

    QWidget *m_surface;
    DesignOverlay *m_overlay;
    CMyLog *m_pDlg = nullptr;
    // The drag under way: the hit value it started on (-1 none), its start and start rectangle.
    int m_dragHit = -1;
    QPoint m_dragStart;
    QRect m_dragRect;
};
