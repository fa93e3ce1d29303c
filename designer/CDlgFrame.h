#pragma once
// The window designer's frame "数据窗口设计": the canvas as its one view and the action bar with
// the save command. Closing it with unsaved changes asks whether to save first.
#include <QMainWindow>

class CDlgView;
class QAction;

class CDlgFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CDlgFrame(QWidget *parent = nullptr);

    CDlgView *View() const { return m_pView; }
    QAction *SaveAction() const { return m_pSave; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    CDlgView *m_pView;
    QAction *m_pSave;
};
