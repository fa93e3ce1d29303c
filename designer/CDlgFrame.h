#pragma once
// The window designer's frame "数据窗口设计": the canvas as its one view, the control palette
// (toolbar 177) and the layout and action bar (toolbar 190), whose buttons carry their command
// ids. Closing it with unsaved changes asks whether to save first; a save that fails keeps it
// open.
#include <QMainWindow>

class CDlgView;
class QAction;
class QToolBar;

class CDlgFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CDlgFrame(QWidget *parent = nullptr);

    CDlgView *View() const { return m_pView; }
    QAction *SaveAction() const { return m_pSave; }
    // The button of a command on either toolbar; null when neither has it.
    QAction *CommandAction(int id) const;
    QToolBar *Palette() const { return m_pPalette; }
    QToolBar *ActionBar() const { return m_pActionBar; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QToolBar *makeToolBar(const QString &id, const QList<int> &buttons, int size);

    CDlgView *m_pView;
    QToolBar *m_pPalette;
    QToolBar *m_pActionBar;
    QAction *m_pSave = nullptr;
};
