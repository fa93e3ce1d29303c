#pragma once
// The animation a data grid shows while it waits for a page: the program's waiting picture
// played centred over the grid's cells, on the background of the cells' window, until the page
// reply arrives or the request fails.
#include "controls/CAnimatedPicture.h"

#include <QWidget>

class GridWaitingPicture : public QWidget {
    Q_OBJECT
public:
    // The picture among the program's resources.
    static const QString kPicturePath;

    explicit GridWaitingPicture(QWidget *area);

    // Shows the animation from its first frame; false when the picture does not load.
    bool Start();
    // Hides it and stops the frames.
    void Stop();
    const CAnimatedPicture &Player() const { return m_player; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centre();

    CAnimatedPicture m_player;
};
