#pragma once
// What the panel engine needs of the window that hosts it: the tab page or the pop-up.
class CDlgFile1;
class QWidget;

// Factors and offsets that place design rectangles in the host.
struct DesignScale {
    float fx = 1.0f;
    float fy = 1.0f;
    int dx = 0;
    int dy = 0;
};

class PanelHost {
public:
    virtual ~PanelHost() = default;
    // The window commands address (the host itself).
    virtual QWidget *PanelWindow() = 0;
    // The window the top-level controls are created in.
    virtual QWidget *ControlParent() = 0;
    // Sizes the host for the design root's width and height; returns how rectangles are placed.
    virtual DesignScale PlaceDesign(int width, int height) = 0;
    // True for the tab page, false for the pop-up.
    virtual bool IsSheet() const = 0;
    // MT_OK (after validation), MT_CANCEL and MT_CLOSE: remove the tab or end the dialog.
    virtual void ClosePanel(int code) = 0;
};
