/*
 * Plays a ring of fading dots, with the timer serving both as clock and as the playing state. Open
 * starts it, each tick advances the frame and asks for a repaint, and after Stop painting leaves
 * the widget empty.
 */
#include "shell/CStatusbarAnimate.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace {
constexpr int kFrames = 8;
constexpr int kFrameMs = 120;
} // namespace

CStatusbarAnimate::CStatusbarAnimate(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

bool CStatusbarAnimate::Open(int clipId)
{
    if (clipId != kClipId)
        return false;
    m_nFrame = 0;
    m_timer.start(kFrameMs, this);
    update();
    return true;
}

void CStatusbarAnimate::Stop()
{
    m_timer.stop();
    update();
}

void CStatusbarAnimate::paintEvent(QPaintEvent *)
{
    if (!m_timer.isActive())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The 2.5 pixels keep dots of radius 2 inside: a 20 x 20 widget gives 7.5, so they reach 9.5
    // from the centre.
    const double radius = qMin(width(), height()) / 2.0 - 2.5;
    for (int i = 0; i < kFrames; ++i) {
        const double angle = 2 * M_PI * i / kFrames;
        // Adding kFrames keeps the remainder from going negative. In frame 2, dot 2 has age 0 and
        // alpha 255, dot 3 has age 7 and alpha 59.
        const int age = (m_nFrame - i + kFrames) % kFrames;
        QColor colour(0x19, 0x76, 0xD2);
        colour.setAlpha(255 - age * 28);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * radius, 2.0, 2.0);
    }
}

void CStatusbarAnimate::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_nFrame = (m_nFrame + 1) % kFrames;
    update();
}
