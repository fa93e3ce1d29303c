/*
 * Draws one line of text in a status pane, either still with an optional icon or scrolling. The
 * timer only asks for repaints; paintEvent makes the step itself, so a repaint from another cause
 * moves the text too.
 */
#include "shell/CStaticChildCtrl.h"

#include "shell/ResourceIcons.h"

#include <QPainter>
#include <QTimerEvent>

CStaticChildCtrl::CStaticChildCtrl(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void CStaticChildCtrl::SetIcon(int iconId)
{
    m_icon = ResourcePixmap(iconId, 16);
    update();
}

void CStaticChildCtrl::StartScrolling()
{
    m_nTextPos = width();
    m_timer.start(kScrollPeriodMs, this);
}

void CStaticChildCtrl::ScrollStep()
{
    const int textWidth = fontMetrics().horizontalAdvance(m_strCurrent);
    // A text 50 pixels wide starts over at position -51; in a pane of 200 it is then drawn at 199.
    // A pending text takes over only here, so it never replaces one in mid-pass.
    if (m_nTextPos < -textWidth) {
        m_nTextPos = width();
        if (!m_strPending.isEmpty()) {
            m_strCurrent = m_strPending;
            m_strPending.clear();
        }
    }
    --m_nTextPos;
}

void CStaticChildCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const int baseline = fontMetrics().ascent();
    if (m_strMode == QLatin1String("0")) {
        if (!m_icon.isNull()) {
            painter.drawPixmap(QRect(0, 0, 16, 16), m_icon);
            painter.drawText(QPoint(18, baseline), m_strCurrent);
        } else {
            painter.drawText(QPoint(0, baseline), m_strCurrent);
        }
        return;
    }
    ScrollStep();
    painter.drawText(QPoint(m_nTextPos, baseline), m_strCurrent);
}

void CStaticChildCtrl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId() && !m_strCurrent.isEmpty())
        update();
    QLabel::timerEvent(event);
}
