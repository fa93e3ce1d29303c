/*
 * Lists reminders in a child window that slides over the bottom of its parent, and opens the node
 * of a pressed row. ShowTips takes the rows in and may call popUp, which starts timer 1; onTimer
 * then moves the window, each stage starting the next: 1 up, 2 hold, 0 down. No variable records
 * the stage: the running timers and y() are the whole state. A pressed row reaches onRowChosen,
 * which asks m_lookup what to open.
 */
#include "reminders/CBallonWnd.h"

#include "admin/ReportList.h"
#include "foundation/Session.h"
#include "foundation/XmlItems.h"
#include "reminders/RunCodeNode.h"
#include "reminders/core/ReminderClock.h"
#include "shell/SoundPlayer.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CBallonWnd::CBallonWnd(QWidget *frame, ReminderClock &clock, Lookup lookup)
    : QWidget(frame), m_lookup(std::move(lookup)),
      m_timers(clock.MakeTimers([this](int id) { onTimer(id); }))
{
    setObjectName(QStringLiteral("CBallonWnd"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 4);
    layout->setSpacing(2);

    // The caption strip a Qt child window lacks: title, close box; double click pops up.
    m_caption = new QWidget(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setFixedHeight(kCaptionHeight);
    m_caption->setAutoFillBackground(true);
    QPalette captionColours = m_caption->palette();
    captionColours.setColor(QPalette::Window, QColor(0, 84, 166));
    captionColours.setColor(QPalette::WindowText, Qt::white);
    m_caption->setPalette(captionColours);
    auto *captionRow = new QHBoxLayout(m_caption);
    captionRow->setContentsMargins(4, 0, 2, 0);
    auto *title = new QLabel(QStringLiteral("自动提醒"), m_caption);
    title->setPalette(captionColours);
    captionRow->addWidget(title);
    captionRow->addStretch();
    m_close = new QToolButton(m_caption);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setText(QStringLiteral("×"));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(kCaptionHeight - 2, kCaptionHeight - 2);
    captionRow->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &CBallonWnd::OnCloseBox);
    // The label covers part of the strip, so both are watched and a press on the title acts like
    // one beside it. The close button is left out and keeps its clicks.
    m_caption->installEventFilter(this);
    title->installEventFilter(this);
    layout->addWidget(m_caption);

    m_list = CreateReportList(this, QStringLiteral("1000"));
    SetReportColumns(m_list, {QStringLiteral("ID"), QStringLiteral("事务名称")}, {0, 500});
    m_list->setColumnHidden(0, true);
    layout->addWidget(m_list);
    // The press picks the reminder, as the list's selection change does: one click opens it, also
    // while the balloon slides under the pointer between press and release. The node opens once
    // the list has handled the press.
    connect(m_list, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem *item) {
        // The id is copied because the queued call runs later, when a ShowTips with id 0 may have
        // cleared the list and deleted the item.
        const QString id = item->text(0);
        QMetaObject::invokeMethod(this, [this, id] { onRowChosen(id); }, Qt::QueuedConnection);
    });

    auto *bottom = new QHBoxLayout;
    m_noPopUp = new QCheckBox(QStringLiteral("不再提醒"), this);
    m_noPopUp->setObjectName(QStringLiteral("1016"));
    bottom->addWidget(m_noPopUp);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("点击打开查看详细"), this));
    layout->addLayout(bottom);
    resize(524, 170);
    hide();
}

CBallonWnd::~CBallonWnd()
{
    m_timers->KillAll();
}

bool CBallonWnd::IsTimerRunning(int id) const
{
    return m_timers->IsRunning(id);
}

// A child's y() and move() count from the parent's top, so the parent's height is the y of its
// bottom edge.
int CBallonWnd::frameBottom() const
{
    return parentWidget() ? parentWidget()->height() : height();
}

void CBallonWnd::ShowTips(int id, const QString &text)
{
    if (id != 0) {
        const QString key = QString::number(id);
        bool listed = false;
        // An id already listed keeps its row and old text, yet the balloon can still pop up for it
        // below.
        for (int row = 0; row < m_list->topLevelItemCount() && !listed; ++row)
            listed = m_list->topLevelItem(row)->text(0) == key;
        if (!listed)
            new QTreeWidgetItem(m_list, {key, text});
    } else {
        m_list->clear();
        QList<XmlItem> items;
        ReadXmlItems(text, &items);
        for (const XmlItem &item : std::as_const(items))
            new QTreeWidgetItem(m_list, {item.attribute(QStringLiteral("ID")), item.text});
    }
    // The check box holds back only this pop-up: the rows are stored either way, and a caption
    // double click ignores it.
    if (m_list->topLevelItemCount() > 0 && !m_noPopUp->isChecked())
        popUp();
}

void CBallonWnd::popUp()
{
    show();
    PlaySoundFile(ProgramPath(QStringLiteral("\\Res\\tada.wav")));
    move(0, frameBottom());
    // A hold or downward slide left from an earlier showing would work against the new upward one,
    // so both end first.
    m_timers->KillTimer(0);
    m_timers->KillTimer(2);
    m_timers->SetTimer(1, kTickMs);
}

void CBallonWnd::onTimer(int id)
{
    switch (id) {
    case 1: // slide up
        // With a frame 700 high and a balloon of 170, y goes from 700 to 530 in 34 steps of 5; the
        // next tick finds 700 >= 530 + 170 and starts the hold.
        if (frameBottom() >= y() + height()) {
            m_timers->KillTimer(1);
            raise();
            m_timers->SetTimer(2, kHoldMs);
        } else {
            move(x(), y() - kStep);
            repaint();
        }
        break;
    case 2: // hold, then slide down
        m_timers->KillTimer(2);
        move(0, y());
        repaint();
        m_timers->SetTimer(0, kTickMs);
        break;
    case 0: // slide down until the caption strip is left
        // In the same frame y climbs from 530 to 685, where 685 + 15 reaches 700: 15 of the
        // caption's 18 pixels stay in sight for the double click.
        if (y() + 15 >= frameBottom())
            m_timers->KillTimer(0);
        else {
            move(x(), y() + kStep);
            repaint();
        }
        break;
    default:
        break;
    }
}

void CBallonWnd::OnCloseBox()
{
    m_timers->KillTimer(0);
    m_timers->SetTimer(0, kTickMs);
}

void CBallonWnd::OnCaptionDoubleClick()
{
    if (m_list->topLevelItemCount() > 0)
        popUp();
}

bool CBallonWnd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        OnCaptionDoubleClick();
        return true;
    }
    // Presses on the caption are swallowed: the balloon is not dragged.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)
        return true;
    return QWidget::eventFilter(watched, event);
}

void CBallonWnd::onRowChosen(const QString &idText)
{
    if (idText.isEmpty())
        return;
    // Text that is no number gives 0 here. When the lookup is unset or finds no run code, the id
    // text itself serves as the run code.
    const int id = idText.toInt();
    QString runCode = m_lookup.runCode ? m_lookup.runCode(id) : QString();
    if (runCode.isEmpty())
        runCode = idText;
    const QString parameters = m_lookup.parameterItems ? m_lookup.parameterItems(id) : QString();
    OpenReminderNode(parentWidget(), runCode, parameters);
    hide();
    show();
}
