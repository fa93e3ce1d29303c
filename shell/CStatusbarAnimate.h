#pragma once
// The small status-bar animation that runs while automatic transactions are active: clip 303, a
// ring of dots drawn in code.
#include <QBasicTimer>
#include <QWidget>

class CStatusbarAnimate : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClipId = 303;

    explicit CStatusbarAnimate(QWidget *parent = nullptr);
    // Opens a clip; the control plays it at once. False for an unknown clip.
    bool Open(int clipId);
    void Stop();
    bool IsPlaying() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    int m_nFrame = 0;
};
