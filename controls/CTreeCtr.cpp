/*
 * Implements the dragging of tree items from mouse events and timers instead of Qt's own drag and
 * drop. A press records the item, place and time; the first move far enough from the item calls
 * beginDrag(), and while m_bDragging is set the moves and two timers update the picture, the drop
 * target, the expansion and the scrolling. The release calls drop(), which rebuilds the branch at
 * its new place by copying. Items are held as plain pointers, so the dragged item and the drop
 * target must stay alive until then.
 */
#include "controls/CTreeCtr.h"

#include "platform/Prompt.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

qint64 monotonicTicks()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

const QBrush kDropHighlight(QColor(51, 153, 255, 90));

} // namespace

CTreeCtr::CTreeCtr(QWidget *parent)
    : QTreeWidget(parent)
    , TickCount(monotonicTicks)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Each mouse move restarts this single shot, so it fires only after the mouse has rested for
    // 800 ms.
    m_HoverTimer.setSingleShot(true);
    m_HoverTimer.setInterval(800);
    connect(&m_HoverTimer, &QTimer::timeout, this, &CTreeCtr::onHoverTimer);
    m_ScrollTimer.setInterval(40);
    connect(&m_ScrollTimer, &QTimer::timeout, this, &CTreeCtr::onScrollTimer);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { m_pCurrent = current; });
}

CTreeCtr::~CTreeCtr() = default;

bool CTreeCtr::IsAncestor(const QTreeWidgetItem *ancestor, const QTreeWidgetItem *item)
{
    for (const QTreeWidgetItem *at = item; at; at = at->parent())
        if (at == ancestor)
            return true;
    return false;
}

void CTreeCtr::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_nPressTime = TickCount();
        m_bLeftDown = true;
        m_pPressed = itemAt(e->position().toPoint());
        m_ptPress = e->position().toPoint();
    }
    QTreeWidget::mousePressEvent(e);
}

void CTreeCtr::beginDrag(QTreeWidgetItem *item)
{
    // Pressed at 1000, a move at 1040 gives 40, below 60, and no drag begins. mouseMoveEvent() has
    // already cleared m_pPressed, so that press starts none later either.
    if (!m_nDragEnabled || !item || TickCount() - m_nPressTime < kDragDelayMs)
        return;
    m_DragImage = viewport()->grab(visualItemRect(item));
    if (m_DragImage.isNull())
        return;
    m_pDragged = item;
    m_pDropTarget = nullptr;
    m_bDragging = true;
    if (!m_pDragLabel) {
        m_pDragLabel = new QLabel(viewport());
        m_pDragLabel->setObjectName(QStringLiteral("DragImage"));
        m_pDragLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_pDragLabel->setPixmap(m_DragImage);
    // A picture of 200 by 40 pixels on a screen of ratio 2 needs a label of 100 by 20.
    m_pDragLabel->resize(m_DragImage.deviceIndependentSize().toSize());
    moveDragImage(m_ptPress);
    m_pDragLabel->show();
    m_pDragLabel->raise();
    m_nScrollTicks = 0;
    m_ScrollTimer.start();
}

void CTreeCtr::moveDragImage(const QPoint &point)
{
    if (m_pDragLabel)
        m_pDragLabel->move(point - kDragHotSpot);
}

void CTreeCtr::setDropTarget(QTreeWidgetItem *item)
{
    if (m_pDropTarget == item)
        return;
    if (m_pDropTarget)
        m_pDropTarget->setBackground(0, QBrush());
    m_pDropTarget = item;
    if (item)
        item->setBackground(0, kDropHighlight);
}

void CTreeCtr::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint point = e->position().toPoint();
    m_HoverTimer.start();
    m_ptLast = point;
    // The distance runs from the item's centre, not from the press, so a press far from the centre
    // meets it at the first move and only the delay in beginDrag() holds it back.
    if (m_bLeftDown && !m_bDragging && m_pPressed
        && (point - visualItemRect(m_pPressed).center()).manhattanLength()
            >= QApplication::startDragDistance()) {
        QTreeWidgetItem *pressed = m_pPressed;
        m_pPressed = nullptr; // one begin-drag per press
        beginDrag(pressed);
    }
    if (m_bDragging) {
        moveDragImage(point);
        // Over empty space the last target stays; only an x below 20 clears it, and drop() then
        // places the branch at the top level.
        if (QTreeWidgetItem *under = itemAt(point))
            setDropTarget(under);
        if (point.x() < kTopLevelStrip)
            setDropTarget(nullptr);
        e->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(e);
}

void CTreeCtr::onHoverTimer()
{
    if (!m_bDragging)
        return;
    if (QTreeWidgetItem *under = itemAt(m_ptLast)) {
        setCurrentItem(under);
        under->setExpanded(true);
    }
}

void CTreeCtr::onScrollTimer()
{
    if (!m_bDragging) {
        m_ScrollTimer.stop();
        return;
    }
    ++m_nScrollTicks;
    // The cursor is asked for directly because no move events arrive while the mouse rests near an
    // edge.
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    const QRect area = viewport()->rect();
    // A higher level scrolls more often: level 0 acts on every sixth tick (240 ms), level 3 on
    // every third (120 ms), level 5 and above on each one (40 ms).
    const auto periodOf = [](int level) { return level < 6 ? 6 - level : 1; };
    if (cursor.y() < area.top() + 10) {
        // With the top at 0, a cursor at 5 gives 5 / 20 = level 0 and one at -50 gives 60 / 20 =
        // level 3.
        const int level = (area.top() - cursor.y() + 10) / 20;
        if (m_nScrollTicks % periodOf(level) == 0) {
            QTreeWidgetItem *first = itemAt(QPoint(area.left() + 1, area.top() + 1));
            m_pDragLabel->hide(); // the image stays out of the scrolled pixels
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            m_pDragLabel->show();
            if (first)
                setDropTarget(first);
        }
    } else if (cursor.y() > area.bottom() - 10) {
        const int level = (cursor.y() - (area.bottom() - 10)) / 20;
        if (m_nScrollTicks % periodOf(level) == 0) {
            m_pDragLabel->hide();
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            m_pDragLabel->show();
            if (QTreeWidgetItem *last = itemAt(QPoint(area.left() + 1, area.bottom() - 1)))
                setDropTarget(last);
        }
    }
}

void CTreeCtr::mouseReleaseEvent(QMouseEvent *e)
{
    QTreeWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) {
        m_bLeftDown = false;
        m_pPressed = nullptr;
    }
    if (m_bDragging)
        drop();
}

void CTreeCtr::drop()
{
    m_bDragging = false;
    m_DragImage = QPixmap();
    if (m_pDragLabel) {
        m_pDragLabel->hide();
        m_pDragLabel->setPixmap(QPixmap());
    }
    // The drag state moves into locals and is cleared before the tree changes, so neither
    // m_pDragged nor m_pDropTarget is left pointing at the item deleted below.
    QTreeWidgetItem *dragged = m_pDragged;
    QTreeWidgetItem *target = m_pDropTarget;
    setDropTarget(nullptr);
    m_pDragged = nullptr;
    m_ScrollTimer.stop();
    if (!dragged || target == dragged)
        return;
    if (target)
        target->setExpanded(true);
    QTreeWidgetItem *placed = nullptr;
    if (!target || !IsAncestor(dragged, target)) {
        placed = CopyBranch(dragged, target);
        delete dragged;
    } else {
        // Onto one of its own descendants: a copy of the branch goes beneath it, the branch stays.
        QTreeWidgetItem *top = CopyBranch(dragged, nullptr);
        // Copying a branch straight beneath its own descendant would not end: the copy adds to the
        // children of that descendant before they are walked. The detour through a finished copy
        // at the top level avoids that.
        placed = CopyBranch(top, target);
        delete top;
    }
    setCurrentItem(placed);
}

QTreeWidgetItem *CTreeCtr::copyItem(QTreeWidgetItem *item, QTreeWidgetItem *parent)
{
    auto *copy = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    copy->setFlags(item->flags());
    // Only these roles are carried over; a background such as the drop highlight, a font or the
    // expanded state is not.
    for (int column = 0; column < item->columnCount(); ++column)
        for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::UserRole),
                         int(Qt::CheckStateRole), int(Qt::ToolTipRole)})
            if (item->data(column, role).isValid())
                copy->setData(column, role, item->data(column, role));
    return copy;
}

QTreeWidgetItem *CTreeCtr::CopyBranch(QTreeWidgetItem *item, QTreeWidgetItem *parent)
{
    QTreeWidgetItem *copy = copyItem(item, parent);
    for (int i = 0; i < item->childCount(); ++i)
        CopyBranch(item->child(i), copy);
    return copy;
}

void CTreeCtr::contextMenuEvent(QContextMenuEvent *e)
{
    if (!m_pMenu)
        return;
    // The chosen action runs its own slot: the menu triggers it.
    platform::prompt().execMenu(m_pMenu, e->globalPos());
}
