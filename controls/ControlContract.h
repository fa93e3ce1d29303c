#pragma once
// What every designed control class shares: its random control id, the common commands (show,
// hide, enable, disable), the number display rule, its font and the parameter questions it asks
// its window.
#include "platform/Messages.h"
#include "platform/WinTypes.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QFont>
#include <QRect>
#include <QString>

class CGetData;
class CSerialFont;
class QObject;
class QTableWidget;
class QWidget;

// The id a designed control gets at creation: rand() % 65000. Nothing addresses controls by it.
int NewControlId();

// The first step of CreateCtrl: the control becomes a child of parent at rect (parent client
// coordinates) and gets a new control id. False, and nothing done, when there is no parent.
bool PlaceControl(QWidget *control, QWidget *parent, const QRect &rect, int *controlId);

// Writes an answer into the command's record (when there is one); the handler's result 1.
LRESULT Answer(MessageArgs *args, const QString &value);

// The commands every value control takes alike: show, hide, enable and disable (10-13),
// MT_SET_VALUE (22: SetValue of Value) and MT_GET_VALUE (31: Value := GetValue). True when the
// code is one of them.
template <class Control>
bool HandleValueCommand(Control &control, int code, MessageArgs *args);

// For a control's event(): WM_DATACHANGE goes to its command handler (the result kept in the
// message), WM_SOCKETRET and WM_INITDATA to their handlers where the control has them. True when
// the event was one of these.
template <class Control>
bool DispatchControlMessage(Control *control, QEvent *e,
                            LRESULT (Control::*dataChange)(int, LPARAM),
                            void (Control::*socketReturn)(int, const CGetData *) = nullptr,
                            void (Control::*initData)(const QString *) = nullptr)
{
    platform::WindowMessage *m = platform::asWindowMessage(e);
    if (!m)
        return false;
    if (m->message() == WM_DATACHANGE) {
        m->result = (control->*dataChange)(int(m->wParam), m->lParam);
        return true;
    }
    if (socketReturn && m->message() == WM_SOCKETRET) {
        (control->*socketReturn)(int(m->wParam), reinterpret_cast<const CGetData *>(m->lParam));
        return true;
    }
    if (initData && m->message() == WM_INITDATA) {
        (control->*initData)(reinterpret_cast<const QString *>(m->lParam));
        return true;
    }
    return false;
}

// What a department's control right imposes on a control (Hide and Disabled of its window's
// rights document). It is a state of the control, set when the window is built and never lifted:
// a designed "显示控件" or "控件有效" leaves the control hidden or disabled, and the roads that
// would press it, write through it or hand out its rows ask it.
enum ControlRightState { kHiddenByRight = 1, kDisabledByRight = 2 };
// Hides or disables the control for good (state is one of ControlRightState).
void ImposeControlRight(QWidget *control, int state);
// Whether a right hid or disabled the control: nothing may use it then.
bool BarredByRight(const QObject *control);

// MT_SHOW, MT_HIDE, MT_ENABLE and MT_DISABLE on the control's window; MT_SHOW and MT_ENABLE do
// nothing to a control a right hid or disabled. True when the code is one of the four.
bool HandleCommonCommand(QWidget *control, int code);

// A value of digits, "." and "-" only, with exactly one "." and at most one "-".
bool IsShownNumber(const QString &value);
// The text a control shows for a value: a shown number with g_process.SoftPrecision decimals, every
// other text unchanged.
QString ShownValueText(const QString &value);

// The Qt font for a design font: face, height (pixels; negative LOGFONT heights are character
// heights), weight, italic, underline and strike-out.
QFont FontFromSerialFont(const CSerialFont &font);

// The MessageArgs of a command message, or null when lParam carries none.
inline MessageArgs *CommandArgs(LPARAM lParam)
{
    return reinterpret_cast<MessageArgs *>(lParam);
}

// Asks the window (WM_SENDTOWND MT_GET_VALUE, Target = name, Delivered cleared first) for the
// value of a named control. *answered tells whether a receiver of that name was reached.
QString AskWindowValue(QObject *window, const QString &name, bool *answered = nullptr);

// MT_CHECK, the Enter-key chain of an input control: with an Enter order of 0 or more the
// control sends its parent WM_DATACHANGE MT_CHECK with Value = the order and answers "1"; with a
// negative order it answers "0".
QString PassEnterOrder(QWidget *control, int enterOrder);

// MT_VALIDATE of an input control with a required rule: "1" when empty values are allowed or the
// value is not empty; else the warning "<name>不能为空" (caption "警告") and "0".
QString ValidateRequired(QWidget *control, int allowEmpty, const QString &name,
                         const QString &value);

// Designer only: creates the control's window shown even when its hidden flag is set.
template <class Control>
bool CreateShown(Control &control, int &hiddenFlag, QWidget *parent, const QRect &rect)
{
    const int hidden = hiddenFlag;
    hiddenFlag = 0;
    const bool created = control.CreateCtrl(rect, parent);
    hiddenFlag = hidden;
    return created;
}

// MT_SET_READONLY, MT_SET_NOADD and MT_SET_NODELETE: the matching flag becomes 1 (it is never
// cleared). True when the code is one of the three.
bool HandleRightsCommand(int code, int *readOnly, int *noAdd, int *noDelete);

// The report-list form of the table controls: whole rows selected one at a time, no row header,
// grid lines, and no editing by the table itself (the controls lay their own editors over cells).
void SetUpReportList(QTableWidget *list);

template <class Control>
bool HandleValueCommand(Control &control, int code, MessageArgs *args)
{
    if (HandleCommonCommand(&control, code))
        return true;
    if (code == MT_SET_VALUE) {
        control.SetValue(args ? args->Value : QString());
        return true;
    }
    if (code == MT_GET_VALUE) {
        if (args)
            args->Value = control.GetValue();
        return true;
    }
    return false;
}
