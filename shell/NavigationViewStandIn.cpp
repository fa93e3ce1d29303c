/*
 * Paints one picture centred on a white widget at its own aspect ratio, or just the white when no
 * picture is loaded. Loading replaces the picture and asks for a repaint; each paint fits it anew
 * to the current size.
 */
#include "shell/NavigationViewStandIn.h"

#include "shell/PictureUtils.h"
#include "shell/core/Session.h"

#include <QPainter>

NavigationViewStandIn::NavigationViewStandIn(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CLumoView"));
    // A child widget fills itself with its Window colour only when this is on.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

bool NavigationViewStandIn::LoadBackground()
{
    m_background = QPixmap(ProgramPath(QStringLiteral("\\Res\\background.jpg")));
    update();
    return !m_background.isNull();
}

void NavigationViewStandIn::paintEvent(QPaintEvent *)
{
    if (m_background.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target = FitRectToAspect(rect(), true, m_background.width(),
                                         m_background.height());
    painter.drawPixmap(target, m_background);
}
