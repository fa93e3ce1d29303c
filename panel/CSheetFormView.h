#pragma once
// The tab page of the main view: the one view every module tab shows. It carries a panel engine,
// rebuilds the panel whenever the tab strip shows it a different module, and scales the design to
// its client area (scrolling when the view is smaller than the design).
#include "panel/PanelEngine.h"
#include "panel/PanelHost.h"
#include "platform/WinTypes.h"

#include <QScrollArea>

#include <functional>
#include <memory>
#include <vector>

struct SheetRecord;

class CSheetFormView : public QScrollArea, public PanelHost {
    Q_OBJECT
public:
    explicit CSheetFormView(QWidget *parent = nullptr);
    ~CSheetFormView() override;

    PanelEngine &Panel() { return m_panel; }

    // WM_REFRESHVIEW: opens the module of the record (or of the main window's current tab when
    // there is none) unless it is already shown. Always 0.
    LRESULT OnRefreshSheet(const SheetRecord *record);
    bool LoadSheetDesign();
    void CreateSheetControls(const std::vector<std::unique_ptr<CDlgFile1>> &records,
                             QWidget *parent, QList<CtrlEntry> *list, int dx, int dy, float fx,
                             float fy);
    void RequestSheetData(int firstFill);
    LRESULT OnSheetAction(WPARAM code, LPARAM lParam);
    LRESULT OnSheetHotKey(int keyId);
    void DestroySheetControls();

    // The scroll size of the shown design (text mapping mode: pixels).
    QSize ScrollSize() const;

    // The main window's record of its current tab: read when WM_REFRESHVIEW carries no record,
    // and for the stored parameter text of the tab.
    using CurrentTabRecordSource = std::function<bool(SheetRecord *record)>;
    static void SetCurrentTabRecordSource(CurrentTabRecordSource source);

    // PanelHost
    QWidget *PanelWindow() override { return this; }
    QWidget *ControlParent() override;
    DesignScale PlaceDesign(int width, int height) override;
    bool IsSheet() const override { return true; }
    void ClosePanel(int code) override;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *m_canvas;
    PanelEngine m_panel;
};
