/*
 * Shows an animated picture centred over a widget while something is awaited. Start loads, places
 * and shows it, Stop hides and unloads it, and an event filter on the parent keeps it centred.
 */
#include "grid/GridWaitingPicture.h"

#include <QEvent>
#include <QPainter>

const QString GridWaitingPicture::kPicturePath = QStringLiteral(":/grid/Wait.gif");

GridWaitingPicture::GridWaitingPicture(QWidget *area) : QWidget(area)
{
    setObjectName(QStringLiteral("GridWaiting"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    // Drawn straight over what the grid shows beneath, so the background is the grid's own.
    m_player.DrawMode = CAnimatedPicture::DrawDirect;
    m_player.HorizontalAlign = CAnimatedPicture::AlignCentre;
    m_player.VerticalAlign = CAnimatedPicture::AlignCentre;
    m_player.Attach(this, QString(), font());
    // The parent's resizes do not reach a child as events of its own, hence the filter.
    area->installEventFilter(this);
}

bool GridWaitingPicture::Start()
{
    // Loading comes first because centring takes its size from the current frame.
    if (!m_player.LoadFromResource(kPicturePath))
        return false;
    centre();
    show();
    raise();
    return true;
}

void GridWaitingPicture::Stop()
{
    hide();
    m_player.Unload();
}

void GridWaitingPicture::centre()
{
    const QSize size = m_player.CurrentFrame().size();
    const QRect area = parentWidget()->rect();
    // A 32 x 32 frame in a 400 x 300 area has centre (199, 149) and lands at (183, 133).
    setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

bool GridWaitingPicture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_player.IsLoaded())
        centre();
    return QWidget::eventFilter(watched, event);
}

void GridWaitingPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_player.Draw(painter, rect());
}
