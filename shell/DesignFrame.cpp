/*
 * Converts a designed window's size between outer and client by the same margins, 3 left, right
 * and bottom and 25 on top: 206 x 128 outside is 200 x 100 inside.
 */
#include "shell/DesignFrame.h"

#include <QtGlobal>

QMargins DesignFrameMargins()
{
    return QMargins(kDesignFrameBorder, kDesignFrameBorder + kDesignCaptionHeight,
                    kDesignFrameBorder, kDesignFrameBorder);
}

QSize DesignClientSize(const QSize &outer)
{
    const QMargins m = DesignFrameMargins();
    return QSize(qMax(outer.width() - m.left() - m.right(), 1),
                 qMax(outer.height() - m.top() - m.bottom(), 1));
}

QSize DesignOuterSize(const QSize &client)
{
    const QMargins m = DesignFrameMargins();
    return QSize(client.width() + m.left() + m.right(), client.height() + m.top() + m.bottom());
}
