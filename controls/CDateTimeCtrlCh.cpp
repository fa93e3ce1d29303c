/*
 * A date picker whose changes take two routes. An edit by the user arrives through dateTimeChanged
 * or the check box and ends in userChanged, which marks the control modified and runs the message
 * list. SetValue raises m_bSetting to silence that signal and runs the list itself. The picker
 * holds a date at all times, so "no date" is recorded only by the unchecked box, which GetValue
 * asks first.
 */
#include "controls/CDateTimeCtrlCh.h"

#include "controls/ControlContract.h"
#include "data/COleDateTime.h"
#include "platform/Messages.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

namespace {

// Also decides the form of the value, since GetValue returns the shown text. An unknown format
// gives null, and the display format is then left untouched.
const char *formatText(int format)
{
    switch (format) {
    case CDateTimeCtrlCh::DateOnly: return "yyyy-MM-dd";
    case CDateTimeCtrlCh::DateAndTime: return "yyyy-MM-dd HH:mm:ss";
    case CDateTimeCtrlCh::TimeOnly: return "HH:mm:ss";
    default: return nullptr;
    }
}

constexpr int kNoneBoxMargin = 3;

} // namespace

CDateTimeCtrlCh::CDateTimeCtrlCh(QWidget *parent)
    : QDateTimeEdit(parent)
{
    // The picker's range: years 1601 to 9999.
    setDateTimeRange(QDateTime(QDate(1601, 1, 1), QTime(0, 0)),
                     QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_bSetting)
            return;
        // A date the user picks is a date again.
        if (m_pNone && !m_pNone->isChecked()) {
            // setChecked does not emit clicked, so the handler from CreateCtrl stays quiet and
            // userChanged runs once, below.
            m_pNone->setChecked(true);
            showNoneState();
        }
        userChanged();
    });
}

bool CDateTimeCtrlCh::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setCalendarPopup(true);
    if (const char *format = formatText(m_nDisplayFormat))
        setDisplayFormat(QLatin1String(format));
    // Without the flag, setting the start value would mark a new control as modified and run its
    // message list.
    m_bSetting = true;
    setDateTime(QDateTime::currentDateTime());
    m_bSetting = false;
    if (m_nAllowEmpty) {
        m_pNone = new QCheckBox(this);
        m_pNone->setChecked(true);
        m_pNone->setFocusPolicy(Qt::NoFocus);
        connect(m_pNone, &QCheckBox::clicked, this, [this] {
            showNoneState();
            userChanged();
        });
        const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_pNone);
        // The box lies on top of the line edit, so the text is moved right by its width plus the
        // margin: a 13 pixel box gives 16.
        lineEdit()->setTextMargins(box + kNoneBoxMargin, 0, 0, 0);
        showNoneState();
    }
    setVisible(m_nHidden == 0);
    return true;
}

QString CDateTimeCtrlCh::GetValue() const
{
    if (m_pNone && !m_pNone->isChecked())
        return {};
    return text();
}

// A readable text is shown and checks the box; any other text unchecks it. Without a box, an empty
// text shows the current moment and an unreadable one changes nothing. The message list runs in
// every case, and m_nModified is not set here.
void CDateTimeCtrlCh::SetValue(const QString &value)
{
    COleDateTime parsed;
    if (parsed.ParseDateTime(value)) {
        m_bSetting = true;
        setDateTime(parsed.value());
        m_bSetting = false;
        if (m_pNone)
            m_pNone->setChecked(true);
    } else if (m_pNone) {
        m_pNone->setChecked(false);
    } else if (value.isEmpty()) {
        // A picker without "no date" cannot show none: emptied it shows the moment, as when it
        // opened, never the date of the record shown before.
        m_bSetting = true;
        setDateTime(QDateTime::currentDateTime());
        m_bSetting = false;
    }
    showNoneState();
    RunMessageQueue(m_strMessages, this);
}

void CDateTimeCtrlCh::userChanged()
{
    m_nModified = 1;
    RunMessageQueue(m_strMessages, this);
}

void CDateTimeCtrlCh::showNoneState()
{
    if (!m_pNone)
        return;
    // Without a date the shown date is greyed.
    QPalette p = lineEdit()->palette();
    // Both colours come from the control's own palette, not from the line edit's, which this
    // method overwrites; so checking the box again brings the normal colour back.
    p.setColor(QPalette::Text,
               palette().color(m_pNone->isChecked() ? QPalette::Active : QPalette::Disabled,
                               QPalette::Text));
    lineEdit()->setPalette(p);
}

void CDateTimeCtrlCh::resizeEvent(QResizeEvent *e)
{
    QDateTimeEdit::resizeEvent(e);
    // Resizes can come before CreateCtrl has made the box. It is centred vertically: height 24 and
    // a box of 14 put it at 5.
    if (m_pNone) {
        const QSize box = m_pNone->sizeHint();
        m_pNone->setGeometry(kNoneBoxMargin, (height() - box.height()) / 2, box.width(),
                             box.height());
    }
}

void CDateTimeCtrlCh::keyPressEvent(QKeyEvent *e)
{
    // Keys without text, such as arrows, do not count as input here; if one changes the date,
    // dateTimeChanged reports it.
    if (e->text().isEmpty()) {
        QDateTimeEdit::keyPressEvent(e);
        return;
    }
    m_nModified = 1;
    // The base call can emit dateTimeChanged and so run the message list, which may delete this
    // control.
    QPointer<CDateTimeCtrlCh> alive(this);
    QDateTimeEdit::keyPressEvent(e);
    if (alive)
        RunMessageQueue(m_strMessages, this);
}

bool CDateTimeCtrlCh::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CDateTimeCtrlCh::onDataChange) || QDateTimeEdit::event(e);
}

LRESULT CDateTimeCtrlCh::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleValueCommand(*this, code, args))
        return 1;
    // Reached only for codes HandleValueCommand declined; a check command passes the Enter key on
    // and any other code answers 0.
    return code == MT_CHECK ? Answer(args, PassEnterOrder(this, m_nEnterOrder)) : 0;
}
