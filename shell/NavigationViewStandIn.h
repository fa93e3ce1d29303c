#pragma once
// Stand-in for the navigation view until the module tree exists: paints the background picture
// "\Res\background.jpg" of the program folder.
#include <QPixmap>
#include <QWidget>

class NavigationViewStandIn : public QWidget {
    Q_OBJECT
public:
    explicit NavigationViewStandIn(QWidget *parent = nullptr);
    // Loads the background picture; false when it is missing.
    bool LoadBackground();
    bool HasBackground() const { return !m_background.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_background;
};
