/*
 * Turns a check box into a control whose value is one of two configured texts. A click and a value
 * set from outside both end in the same message list, but by different routes: onClicked first
 * tells the parent, while SetValue acts on a real change of the tick. Window messages come in
 * through event and reach onDataChange, which offers them to the shared value commands before its
 * own cases.
 */
#include "controls/CCheckButton.h"

#include "controls/ControlContract.h"
#include "platform/Messages.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "foundation/YesNoText.h"

#include <QPointer>

CCheckButton::CCheckButton(QWidget *parent)
    : QCheckBox(parent)
{
    // The click has toggled the box already.
    connect(this, &QAbstractButton::clicked, this, &CCheckButton::onClicked);
}

bool CCheckButton::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setText(m_strCaption);
    // setChecked emits no clicked signal, so applying the default neither notifies the parent nor
    // runs the message list.
    setChecked(m_nDefaultState != 0);
    setFont(FontFromSerialFont(m_Font));
    setVisible(m_nHidden == 0);
    return true;
}

bool CCheckButton::CreateVisible(QWidget *parent, const QRect &rect)
{
    return CreateShown(*this, m_nHidden, parent, rect);
}

QString CCheckButton::GetValue() const
{
    return isChecked() ? m_strChecked : m_strUnchecked;
}

void CCheckButton::SetValue(const QString &value)
{
    if (value.isEmpty()) {
        setChecked(m_nDefaultState != 0);
        return;
    }
    const bool check = valueChecks(value);
    if (check == isChecked())
        return;
    setChecked(check);
    RunMessageQueue(m_strMessages, this);
}

bool CCheckButton::valueChecks(const QString &value) const
{
    // Exact texts win over any yes/no reading, so a box whose checked text is "0" is checked by
    // "0".
    if (value == m_strChecked || value == m_strUnchecked)
        return value == m_strChecked;
    // A yes/no column shows "1" or "0": it checks a box whose checked value means the same
    // ("是", "true", "-1"), so the box shows what is stored.
    const std::optional<bool> stored = ReadYesNo(value);
    const std::optional<bool> checked = ReadYesNo(m_strChecked);
    if (stored && checked)
        return *stored == *checked;
    // Reached when the checked text gives no yes/no reading: with an unchecked text "0", the value
    // "1" reads as its opposite and checks the box.
    const std::optional<bool> unchecked = ReadYesNo(m_strUnchecked);
    return stored && unchecked && *stored != *unchecked;
}

void CCheckButton::onClicked()
{
    // The parent's handler may destroy this box, so members are used again only if the guard still
    // holds.
    QPointer<CCheckButton> alive(this);
    MessageArgs args;
    args.Param = isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    args.Value = m_strChecked;
    SendMessage(parentWidget(), WM_DATACHANGE, MT_GROUP_GET, LPARAM(&args));
    if (alive)
        RunMessageQueue(m_strMessages, this);
}

bool CCheckButton::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CCheckButton::onDataChange) || QCheckBox::event(e);
}

LRESULT CCheckButton::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleValueCommand(*this, code, args))
        return 1;
    switch (code) {
    case MT_UNCHECK:
        setChecked(false);
        return 1;
    case MT_CHECK_IF_MATCH:
        // A mismatch leaves the tick as it was and still counts as handled.
        if (args && args->Value == m_strChecked)
            setChecked(true);
        return 1;
    default:
        return 0;
    }
}
