/*
 * Frames a group of child controls and presents the ticked ones as a single value. The children
 * are driven by WM_DATACHANGE commands: SetValue spreads a value over them and GetValue asks the
 * ticked ones for theirs. m_nChoiceMode decides between one value and a ";" list; in any other
 * mode GetValue gives an empty text. Parts that no child could show wait in m_keptParts and are
 * given back by GetValue, so loading and saving a value does not lose them. A click reported by
 * MT_GROUP_GET updates m_strValue.
 */
#include "controls/CGroupBox.h"

#include "controls/ChildRouting.h"
#include "controls/ControlContract.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QAbstractButton>
#include <QPointer>

namespace {

bool isChoiceKind(int kind)
{
    return kind == CK_CHECK || kind == CK_RADIO;
}

// Also false for a null control or one that is no button, since qobject_cast then yields null.
bool isCheckedButton(const QWidget *control)
{
    const auto *button = qobject_cast<const QAbstractButton *>(control);
    return button && button->isChecked();
}

// Sends a command to a child with Target = its name; the child's answer in Value.
QString tellChild(const CtrlEntry &entry, int code, const QString &value = QString())
{
    // args lives only for this call, so the child has to answer before SendMessage returns. If the
    // child leaves Value alone, the text passed in comes back.
    MessageArgs args;
    args.Target = entry.name;
    args.Value = value;
    SendMessage(entry.control, WM_DATACHANGE, WPARAM(code), LPARAM(&args));
    return args.Value;
}

} // namespace

CGroupBox::CGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
}

CGroupBox::~CGroupBox()
{
    DeleteChildren(m_children);
}

bool CGroupBox::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setTitle(m_strCaption);
    setFont(FontFromSerialFont(m_Font));
    setVisible(m_nHidden == 0);
    // From here on ChildParent hands out the frame; until then it gives null, so children cannot
    // be parented to a group that has not been placed.
    m_bCreated = true;
    return true;
}

bool CGroupBox::CreateVisible(QWidget *parent, const QRect &rect)
{
    return CreateShown(*this, m_nHidden, parent, rect);
}

QWidget *CGroupBox::ChildParent()
{
    return m_bCreated ? this : nullptr;
}

QString CGroupBox::GetValue()
{
    // The children are asked on a copy of the list: their answers may change it.
    const QList<CtrlEntry> children = m_children;
    QString value;
    if (m_nChoiceMode == SingleChoice) {
        bool checked = false;
        for (const CtrlEntry &entry : children) {
            if (entry.control && isChoiceKind(GetControlKind(entry.control))
                && isCheckedButton(entry.control)) {
                value = tellChild(entry, MT_GET_VALUE);
                checked = true;
                break;
            }
        }
        // The first ticked child decides the value; with none ticked, the value SetValue could not
        // show is returned.
        if (!checked)
            value = m_keptParts.join(u';');
    } else if (m_nChoiceMode == MultipleChoice) {
        // Ticked values come first and kept ones after, so "9;2" in a group with a box for 2 only
        // comes back as "2;9".
        value = (checkedValues(children) + m_keptParts).join(u';');
    }
    m_strValue = value;
    return value;
}

void CGroupBox::SetValue(const QString &value)
{
    m_strValue = value;
    // Leftovers of the previous value must go, or GetValue would add them to the new one.
    m_keptParts.clear();
    const QList<CtrlEntry> children = m_children;
    if (m_nChoiceMode == SingleChoice) {
        bool shown = false;
        for (const CtrlEntry &entry : children) {
            if (entry.control && isChoiceKind(GetControlKind(entry.control))) {
                // Each check or radio child gets the whole value and sets its own mark; the button
                // states afterwards tell whether any of them could show it.
                tellChild(entry, MT_SET_VALUE, value);
                shown = shown || isCheckedButton(entry.control);
            }
        }
        if (!shown && !value.isEmpty())
            m_keptParts = QStringList{value};
    } else if (m_nChoiceMode == MultipleChoice) {
        // Exactly the boxes the value names are ticked: a tick of the value shown before goes.
        for (const CtrlEntry &entry : children)
            if (entry.control && GetControlKind(entry.control) == CK_CHECK)
                tellChild(entry, MT_UNCHECK);
        const QStringList parts = value.split(u';', Qt::SkipEmptyParts);
        for (const QString &part : parts)
            for (const CtrlEntry &entry : children)
                if (entry.control && GetControlKind(entry.control) == CK_CHECK)
                    tellChild(entry, MT_CHECK_IF_MATCH, part);
        // Asking the boxes again shows which parts found a match. With boxes for 1 and 2 and the
        // value "1;5;5;9", 1 is shown, while 5 and 9 are kept, each once.
        const QStringList shown = checkedValues(children);
        for (const QString &part : parts)
            if (!shown.contains(part) && !m_keptParts.contains(part))
                m_keptParts << part;
    }
}

QStringList CGroupBox::checkedValues(const QList<CtrlEntry> &children)
{
    QStringList values;
    for (const CtrlEntry &entry : children)
        if (entry.control && GetControlKind(entry.control) == CK_CHECK && isCheckedButton(entry.control))
            values << tellChild(entry, MT_GET_VALUE);
    return values;
}

// All children are looked at before any is unticked, so a group holding another kind of control
// gets the warning and stays as it is. keep is the name of the child that retains its mark.
// m_strValue is not changed here.
void CGroupBox::uncheckChildren(const QString &keep)
{
    for (const CtrlEntry &entry : std::as_const(m_children)) {
        if (entry.control && !isChoiceKind(GetControlKind(entry.control))) {
            platform::prompt().messageBox(
                this, QStringLiteral("在单选情况下,GroupBox下只允许存在RadioButton或CheckButton两种控件"),
                QStringLiteral("警告"), platform::MB_OK);
            return;
        }
    }
    const QList<CtrlEntry> children = m_children;
    for (const CtrlEntry &entry : children)
        if (entry.control && entry.name != keep)
            tellChild(entry, MT_UNCHECK);
}

void CGroupBox::childClicked(const QString &checked, const QString &value)
{
    if (m_nChoiceMode == SingleChoice) {
        // The user chose: a value kept aside gives way.
        m_keptParts.clear();
        m_strValue = value;
    } else if (m_nChoiceMode == MultipleChoice) {
        // "1" adds the value unless it is there, "0" removes it, and other texts change nothing:
        // from "1;3", a "0" for 3 leaves "1".
        QStringList parts = m_strValue.split(u';', Qt::SkipEmptyParts);
        if (checked == QLatin1String("1") && !parts.contains(value))
            parts << value;
        else if (checked == QLatin1String("0"))
            parts.removeAll(value);
        m_strValue = parts.join(u';');
    }
}

bool CGroupBox::event(QEvent *e)
{
    // Messages meant for a child are routed before the group's own dispatch, and the outcome is
    // written back into the message for its sender.
    if (platform::WindowMessage *m = platform::asWindowMessage(e);
        m && m->message() == WM_SENDTOWND) {
        m->result = RouteToChild(this, m_children, m->wParam, m->lParam);
        return true;
    }
    return DispatchControlMessage(this, e, &CGroupBox::onDataChange) || QGroupBox::event(e);
}

LRESULT CGroupBox::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    // Show, hide, enable and disable: the children are child windows of the frame and follow it.
    if (HandleValueCommand(*this, code, args))
        return 1;
    // args may be null here: MT_UNCHECK_CHILDREN then names no child to keep, and MT_GROUP_GET
    // changes nothing.
    switch (code) {
    case MT_UNCHECK_CHILDREN:
        uncheckChildren(args ? args->Value : QString());
        return 1;
    case MT_GROUP_GET:
        if (args)
            childClicked(args->Param, args->Value);
        return 1;
    case MT_REFRESH_FOCUS_ROW:
        return args ? RelayFocusRow(this, m_strName, lParam) : 0;
    default:
        return 0;
    }
}
