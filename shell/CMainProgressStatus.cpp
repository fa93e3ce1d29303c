/*
 * Puts a text label and a progress bar side by side in one widget and hands text and range on to
 * them. Both children exist from construction on, but only a resize gives them their places.
 */
#include "shell/CMainProgressStatus.h"

#include <QLabel>
#include <QProgressBar>

CMainProgressStatus::CMainProgressStatus(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("313"));
    m_pLabel = new QLabel(QStringLiteral("准备就绪"), this);
    m_pLabel->setTextFormat(Qt::PlainText);
    m_pLabel->setObjectName(QStringLiteral("1067"));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("1075"));
    m_pProgress->setTextVisible(false);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
}

void CMainProgressStatus::SetText(const QString &text)
{
    if (m_pLabel)
        m_pLabel->setText(text);
}

void CMainProgressStatus::SetRange(int upper)
{
    m_pProgress->setRange(0, upper > 0 ? upper : 1);
    m_pProgress->setValue(0);
}

QString CMainProgressStatus::Text() const
{
    return m_pLabel ? m_pLabel->text() : QString();
}

void CMainProgressStatus::resizeEvent(QResizeEvent *)
{
    // 165 x 9 dialog units: the text takes the left 60 %, the bar the rest.
    const int split = width() * 3 / 5;
    // At a width of 165 the split is 165 * 3 / 5 = 99: the label gets 97 pixels, 2 stay free and
    // the bar takes the remaining 66.
    m_pLabel->setGeometry(0, 0, split - 2, height());
    m_pProgress->setGeometry(split, 0, width() - split, height());
}
