#pragma once
// One connector window of the module tree: line segments joining a node to its children, drawn
// over whatever lies beneath (the window has no background and lets the mouse through).
#include <QList>
#include <QWidget>

struct ConnectorSegment {
    int x1, y1, x2, y2; // window client coordinates
    bool operator==(const ConnectorSegment &) const = default;
};

class CTransStatic : public QWidget {
    Q_OBJECT
public:
    explicit CTransStatic(QWidget *parent = nullptr);
    // Creates the window in rect (parent client coordinates); visible when style has WS_VISIBLE.
    bool Create(const QString &text, unsigned style, const QRect &rect, QWidget *parent, int id);

    QList<ConnectorSegment> Segments;

protected:
    void paintEvent(QPaintEvent *event) override;
};
