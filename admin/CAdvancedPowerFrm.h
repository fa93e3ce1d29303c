#pragma once
// The control rights editor's frame: the control bar on top (the five right boxes, 权限清空,
// 保存权限, 保存退出; the data-right button stays hidden) and the view below. A window of the
// rights manager, usable while the manager runs and closed with it; closing with unsaved changes
// asks whether to save.
#include <QMainWindow>

class CAdvancedPowerView;
class CPowerManage;

class CAdvancedPowerFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit CAdvancedPowerFrm(CPowerManage *manager);

    CAdvancedPowerView *View() const { return m_pView; }
    // Makes an editor for the manager's selected module and shows it maximised.
    static CAdvancedPowerFrm *Open(CPowerManage *manager, int moduleId);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    CAdvancedPowerView *m_pView;
    bool m_bLeaving = false;
};
