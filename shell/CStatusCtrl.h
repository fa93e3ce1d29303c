#pragma once
// A status-bar pane with an optional 16 x 16 icon and its text beside it. Without an icon the pane
// paints nothing of its own.
#include <QLabel>
#include <QPixmap>

class CStatusCtrl : public QLabel {
    Q_OBJECT
public:
    explicit CStatusCtrl(QWidget *parent = nullptr);
    // Loads the icon with that resource number; an unknown number leaves the pane without icon.
    void SetIcon(int iconId);
    bool HasIcon() const { return !m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_icon;
};
