#include "designer/DesignOverlay.h"

#include "designer/CDlgView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

DesignOverlay::DesignOverlay(CDlgView *view, QWidget *surface) : QWidget(surface), m_view(view)
{
    setObjectName(QStringLiteral("DesignOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(surface->size());
    surface->installEventFilter(this);
    raise();
}

bool DesignOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Always as large as the surface and above everything on it.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        resize(parentWidget()->size());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void DesignOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_view->PaintOverlay(painter);
}

void DesignOverlay::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        m_view->OnPress(event->position().toPoint(), event->modifiers());
}

void DesignOverlay::mouseMoveEvent(QMouseEvent *event)
{
    m_view->OnMove(event->position().toPoint(), event->buttons());
}

void DesignOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_view->OnRelease(event->position().toPoint());
}

void DesignOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        m_view->OnCtrlKey(true);
    QWidget::keyPressEvent(event);
}

void DesignOverlay::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        m_view->OnCtrlKey(false);
    QWidget::keyReleaseEvent(event);
}
