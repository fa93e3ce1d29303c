#include "shell/ReplyWaitWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTickMs = 1000;

} // namespace

ReplyWaitWindow::ReplyWaitWindow(QWidget *parent, int replyWaitMs)
    : QDialog(parent), m_replyWaitSeconds((replyWaitMs + 999) / 1000)
{
    setObjectName(QStringLiteral("ReplyWait"));
    setWindowTitle(QStringLiteral("等待服务器"));
    // Shown without taking the focus: the window that waits keeps it, so that no control loses it
    // (and acts on that) because of the wait. The wait takes no other input meanwhile.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("1000"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &ReplyWaitWindow::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    m_waited.start();
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &ReplyWaitWindow::showWaited);
    m_tick.start();
    showWaited();
}

QString ReplyWaitWindow::Text() const
{
    return m_text->text();
}

void ReplyWaitWindow::showWaited()
{
    m_text->setText(QStringLiteral("正在等待服务器返回数据,已等待%1秒(最多等待%2秒)。\n"
                                   "取消后不再等待,服务器停止执行这个请求。")
                        .arg(m_waited.elapsed() / 1000)
                        .arg(m_replyWaitSeconds));
}

void ReplyWaitWindow::reject()
{
    m_tick.stop();
    hide();
    emit cancelled();
}
