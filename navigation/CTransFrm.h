#pragma once
// 面板窗口设计: the panel designer's top-level window, shown maximised, with the item toolbar
// (270: text, picture and button tools, properties, delete, delete all, save) and the layout
// toolbar (371: alignment, spacing and sizes) over the designer view. Closing it discards what
// was not saved.
#include <QMainWindow>

class CTransView;
class QToolBar;

class CTransFrm : public QMainWindow {
    Q_OBJECT
public:
    // guideView: the navigation view whose size the designer shows as a guide; may be null.
    explicit CTransFrm(QWidget *guideView = nullptr);

    CTransView *View() const { return m_pView; }
    QToolBar *ItemBar() const { return m_pItemBar; }
    QToolBar *LayoutBar() const { return m_pLayoutBar; }
    // Triggers the toolbar action of a command id; false when no action has it.
    bool TriggerCommand(int id);

private:
    CTransView *m_pView;
    QToolBar *m_pItemBar;
    QToolBar *m_pLayoutBar;
};
