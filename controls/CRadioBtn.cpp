/*
 * A radio button whose value is its caption while checked and empty otherwise. A click notifies
 * the parent window first, then runs the button's message queue. A value set from outside runs the
 * same queue, but only if it changes the checked state.
 */
#include "controls/CRadioBtn.h"

#include "controls/ControlContract.h"
#include "platform/Messages.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QPointer>

CRadioBtn::CRadioBtn(QWidget *parent)
    : QRadioButton(parent)
{
    // Qt emits clicked for clicks, not for setChecked, so SetCheck never reaches onClicked.
    connect(this, &QAbstractButton::clicked, this, &CRadioBtn::onClicked);
}

bool CRadioBtn::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setText(m_strCaption);
    SetCheck(m_nInitialCheck != 0);
    setFont(FontFromSerialFont(m_Font));
    show();
    return true;
}

QString CRadioBtn::GetValue() const
{
    return isChecked() ? m_strCaption : QString();
}

void CRadioBtn::SetCheck(bool check)
{
    if (check) {
        setChecked(true);
        return;
    }
    // The checked button of an exclusive set cannot be unchecked directly.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

void CRadioBtn::SetValue(const QString &value)
{
    // With caption "A", the value "A" checks the button, while "B" or an empty value unchecks it.
    const bool check = !value.isEmpty() && value == m_strCaption;
    if (check == isChecked())
        return;
    SetCheck(check);
    RunMessageQueue(m_strMessages, this);
}

void CRadioBtn::onClicked()
{
    // The parent's handler may destroy this button, so the queue runs only if it still exists.
    QPointer<CRadioBtn> alive(this);
    MessageArgs args;
    args.Value = m_strCaption;
    SendMessage(parentWidget(), WM_DATACHANGE, MT_GROUP_GET, LPARAM(&args));
    if (alive)
        RunMessageQueue(m_strMessages, this);
}

bool CRadioBtn::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CRadioBtn::onDataChange) || QRadioButton::event(e);
}

LRESULT CRadioBtn::onDataChange(int code, LPARAM lParam)
{
    if (HandleValueCommand(*this, code, CommandArgs(lParam)))
        return 1;
    if (code != MT_UNCHECK)
        return 0;
    // Unchecks without running the message queue, unlike SetValue.
    SetCheck(false);
    return 1;
}
