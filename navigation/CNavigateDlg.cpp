/*
 * Paints the panel's frame and background picture, and switches pages when a
 * WM_REFRESHTRANSPARENTWINDOW message arrives with the page number in lParam. Other events go on
 * to QWidget.
 */
#include "navigation/CNavigateDlg.h"

#include "foundation/WindowMessages.h"
#include "navigation/NavItemKind.h"
#include "platform/Messages.h"

#include <QPainter>

CNavigateDlg::CNavigateDlg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("268"));
    setWindowTitle(QStringLiteral("导航面板"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    resize(kTemplateWidth, kTemplateHeight);
}

void CNavigateDlg::ApplyDisplayMode()
{
    clearMask();
    update();
}

bool CNavigateDlg::event(QEvent *event)
{
    if (platform::WindowMessage *message = platform::asWindowMessage(event))
        if (message->message() == WM_REFRESHTRANSPARENTWINDOW) {
            const int page = int(message->lParam);
            for (QObject *child : children()) {
                auto *item = qobject_cast<QWidget *>(child);
                const int kind = GetNavItemKind(item);
                // Other kinds of children, such as page buttons, keep their visibility. For page
                // 2, text and picture items of page 2 or of a negative page show, and those of
                // page 1 are hidden.
                if (kind == kNavText || kind == kNavPicture)
                    item->setVisible(NavItemPage(item) == page || NavItemPage(item) < 0);
            }
            message->result = 0;
            return true;
        }
    return QWidget::event(event);
}

void CNavigateDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(128, 128, 128));
    // The outline is drawn one pixel beyond the given size, so the rectangle is shrunk to keep the
    // right and bottom edges inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!PictureBytes.isEmpty())
        painter.drawImage(QPoint(-3, -3), QImage::fromData(PictureBytes));
}
