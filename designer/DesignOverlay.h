#pragma once
// The transparent layer over the design canvas: it lies above the designed window and its
// controls, so every press, move, release and Ctrl key reaches the canvas while the live controls
// keep their enabled look; it paints the reference lines and the trackers.
#include <QWidget>

class CDlgView;

class DesignOverlay : public QWidget {
    Q_OBJECT
public:
    DesignOverlay(CDlgView *view, QWidget *surface);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // Tab keeps the focus here, so no live control below takes typed keys.
    bool focusNextPrevChild(bool) override { return false; }

private:
    CDlgView *m_view;
};
