#pragma once
// The window designer's canvas: the designed window (a pop-up data window, created disabled so
// that the mouse reaches the canvas) inside a drawn frame of its stored outer size, with live
// controls of their run-time classes, always shown. It loads a module node's stored design,
// keeps a flat list of every control at every depth, and saves the live window back as the
// node's design.
#include "controls/CtrlEntry.h"

#include <QList>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <vector>

class CDlgFile1;
class CMyLog;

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
    void OnSaveDesign();
    // One record per control of the container whose window sits in it, recursing into
    // containers; SaveFirst records go to the front.
    void BuildDesignRecords(std::vector<std::unique_ptr<CDlgFile1>> &children, QWidget *container,
                            const QList<CtrlEntry> &list);
    // The root record of the live window with all its controls; null without a window.
    std::unique_ptr<CDlgFile1> BuildRootRecord();

    CMyLog *DesignedWindow() const { return m_pDlg; }

    int NodeId = -1;
    int NodeType = 0;
    int ParentId = -1;
    int ParentNodeType = 0;
    // Every control on the canvas at every depth, the designed window's own entry first.
    QList<CtrlEntry> ControlList;
    int Modified = 0;
    // After a successful save: the node id and the saved window type, for the module tree's
    // button of the node. Set by whoever opens the designer.
    std::function<void(int nodeId, int windowType)> DesignSaved;

private:
    // Makes the designed window at its outer size inside the drawn frame.
    void createWindow(const QSize &outer);
    void placeWindow(const QSize &outer);

    QWidget *m_surface;
    CMyLog *m_pDlg = nullptr;
};
