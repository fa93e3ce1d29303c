/*
 * Keeps a copy of the last sheet record received by window message and paints its module name.
 */
#include "shell/SheetViewStandIn.h"

#include <QPainter>

SheetViewStandIn::SheetViewStandIn(QWidget *parent) : QWidget(parent)
{
    // No real module should match this value, so the first record counts as a rebuild.
    m_record.moduleId = -1;
    setObjectName(QStringLiteral("CSheetFormView"));
    setAutoFillBackground(true);
}

bool SheetViewStandIn::event(QEvent *event)
{
    if (platform::WindowMessage *message = platform::asWindowMessage(event)) {
        if (message->message() == WM_REFRESHVIEW && message->lParam) {
            const auto *record = reinterpret_cast<const SheetRecord *>(message->lParam);
            if (record->moduleId != m_record.moduleId)
                ++m_nRebuilds;
            // Copied whole, so painting later does not depend on the sender's record.
            m_record = *record;
            update();
            message->result = 0;
            return true;
        }
    }
    return QWidget::event(event);
}

void SheetViewStandIn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The first two characters are left out: 01Stock is drawn as Stock.
    painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignLeft | Qt::AlignTop,
                     m_record.moduleName.mid(2));
}
