#pragma once
// The company text of the status bar: moves one pixel to the left at every repaint and starts
// again just beyond the right edge once it has left the pane. Display mode "0" shows it still.
#include <QBasicTimer>
#include <QLabel>
#include <QPixmap>

class CStaticChildCtrl : public QLabel {
    Q_OBJECT
public:
    // The period of timer 100, which repaints (and so scrolls) while there is a text.
    static constexpr int kScrollTimerId = 100;
    static constexpr int kScrollPeriodMs = 40;

    explicit CStaticChildCtrl(QWidget *parent = nullptr);

    void SetIcon(int iconId);
    void SetCurrentText(const QString &text) { m_strCurrent = text; }
    QString CurrentText() const { return m_strCurrent; }
    // Replaces the current text once the scrolling text has left the pane.
    void SetPendingText(const QString &text) { m_strPending = text; }
    void SetDisplayMode(const QString &mode) { m_strMode = mode; update(); }
    int TextPosition() const { return m_nTextPos; }
    // Starts timer 100 and puts the text just beyond the right edge.
    void StartScrolling();
    // One scrolling step as a repaint makes it.
    void ScrollStep();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_nTextPos = 0;
    QString m_strPending;
    QString m_strCurrent;
    QString m_strMode = QStringLiteral("1");
    QPixmap m_icon;
    QBasicTimer m_timer;
};
