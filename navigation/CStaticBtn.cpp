#include "navigation/CStaticBtn.h"

#include "navigation/NodeIcons.h"
#include "foundation/WindowMessages.h"
#include "platform/WinTypes.h"

#include <QMouseEvent>
#include <QPainter>

CStaticBtn::CStaticBtn(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor); // cursor 3010
    setFocusPolicy(Qt::NoFocus);
}

bool CStaticBtn::Create(const QString &caption, unsigned style, const QRect &rect,
                        QWidget *parent, int id)
{
    setParent(parent);
    setText(caption);
    setObjectName(QString::number(id));
    setProperty("bordered", (style & WS_BORDER) != 0);
    setGeometry(rect);
    if (NodeId != 0) {
        CaptionFont = QFont(QStringLiteral("宋体"));
        CaptionFont.setPixelSize(12);
    } else {
        CaptionFont = QFont(QStringLiteral("黑体"));
        CaptionFont.setPixelSize(16);
        const int width = QFontMetrics(CaptionFont).horizontalAdvance(caption);
        resize(width + 10, rect.height());
    }
    setFont(CaptionFont);
    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

void CStaticBtn::SetNodeType(int nodeType)
{
    NodeType = nodeType;
    const NodeIconIds ids = NodeIconFor(nodeType);
    if (ids.closed == 0)
        return; // other values load no icon
    ClosedIcon = NodeIconPixmap(ids.closed);
    OpenIcon = ids.open ? NodeIconPixmap(ids.open) : QPixmap();
    update();
}

void CStaticBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (property("bordered").toBool()) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QPixmap &icon = isChecked() && !OpenIcon.isNull() ? OpenIcon : ClosedIcon;
    if (!icon.isNull())
        painter.drawPixmap((width() - 35) / 2, 0, icon);
    painter.setFont(CaptionFont);
    painter.setPen(palette().color(QPalette::ButtonText));
    const QRect textRect(2, 40, width() - 4, height() - 40);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

void CStaticBtn::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && parent())
        SendMessage(parent(), WM_ISPRESSED, WPARAM(this), 0);
}
