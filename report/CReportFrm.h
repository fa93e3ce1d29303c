#pragma once
// The report designer's frame "报表设计": the designer toolbar (246) and the dialog bar (323)
// above the view. Closing it with unsaved changes asks whether to save first.
#include <QMainWindow>

class CReportCellBar;
class CReportView;
class QAction;
class QToolBar;

class CReportFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit CReportFrm(QWidget *parent = nullptr);

    CReportView *View() const { return m_pView; }
    CReportCellBar *CellBar() const { return m_pBar; }
    QToolBar *DesignToolBar() const { return m_pToolBar; }
    // The toolbar's button of a command; null for another id.
    QAction *Command(int id) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    CReportView *m_pView;
    CReportCellBar *m_pBar;
    QToolBar *m_pToolBar;
};
