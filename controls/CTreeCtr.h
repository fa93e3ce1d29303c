#pragma once
// A tree whose items the user rearranges with the mouse: an item dropped onto another becomes its
// last child, one dropped into the strip at the left edge becomes a top-level item. While
// dragging, the tree scrolls near its top and bottom edges and expands the item the mouse rests
// on; the picture of the dragged item follows the mouse until the drop. A right click opens the
// owner's context menu. Used by the rights dialogs.
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

class QLabel;
class QMenu;

class CTreeCtr : public QTreeWidget {
    Q_OBJECT
public:
    // No drag starts sooner than this after the press, so a quick click-and-move does not drag.
    static constexpr qint64 kDragDelayMs = 60;
    // The strip at the left edge that drops at the top level.
    static constexpr int kTopLevelStrip = 20;

    explicit CTreeCtr(QWidget *parent = nullptr);
    ~CTreeCtr() override;

    // The tick count in milliseconds the drag delay is measured with (replaceable in tests).
    std::function<qint64()> TickCount;

    // Copies an item (text, icon, data, check state) with its children, in order, as the last
    // child of parent (a top-level item without one); the copy.
    QTreeWidgetItem *CopyBranch(QTreeWidgetItem *item, QTreeWidgetItem *parent);
    // Whether ancestor is item or one of item's ancestors.
    static bool IsAncestor(const QTreeWidgetItem *ancestor, const QTreeWidgetItem *item);

    bool IsDragging() const { return m_bDragging; }
    QTreeWidgetItem *DropTarget() const { return m_pDropTarget; }
    QTreeWidgetItem *CurrentItem() const { return m_pCurrent; }
    // The picture of the dragged item over the tree, its hot spot under the mouse; null when no
    // drag runs.
    QLabel *DragImageWindow() const { return m_bDragging ? m_pDragLabel : nullptr; }
    // The point of the drag image that lies under the mouse.
    static constexpr QPoint kDragHotSpot{8, 8};

    QPointer<QMenu> m_pMenu; // its actions, chosen on a right click, go to the menu owner
    int m_nDragEnabled = 1;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void beginDrag(QTreeWidgetItem *item);
    void setDropTarget(QTreeWidgetItem *item);
    void onHoverTimer();
    void onScrollTimer();
    void drop();
    QTreeWidgetItem *copyItem(QTreeWidgetItem *item, QTreeWidgetItem *parent);

    QTreeWidgetItem *m_pCurrent = nullptr;
    bool m_bLeftDown = false;
    bool m_bDragging = false;
    QTreeWidgetItem *m_pDragged = nullptr;
    QTreeWidgetItem *m_pDropTarget = nullptr;
    QTreeWidgetItem *m_pPressed = nullptr;
    QPixmap m_DragImage;
    QLabel *m_pDragLabel = nullptr; // shows m_DragImage while dragging
    void moveDragImage(const QPoint &point);
    qint64 m_nPressTime = 0;
    QPoint m_ptLast;
    QPoint m_ptPress;
    QTimer m_HoverTimer;
    QTimer m_ScrollTimer;
    int m_nScrollTicks = 0;
};
