#pragma once
// What every designed control class shares: its random control id, the common commands (show,
// hide, enable, disable), the number display rule, its font and the parameter questions it asks
// its window.
#include "platform/WinTypes.h"

#include <QFont>
#include <QString>

class CSerialFont;
class QObject;
class QWidget;
struct MessageArgs;

// The id a designed control gets at creation: rand() % 65000. Nothing addresses controls by it.
int NewControlId();

// MT_SHOW, MT_HIDE, MT_ENABLE and MT_DISABLE on the control's window. True when the code is one
// of the four.
bool HandleCommonCommand(QWidget *control, int code);

// A value of digits, "." and "-" only, with exactly one "." and at most one "-".
bool IsShownNumber(const QString &value);
// The text a control shows for a value: a shown number with g_nSoftPrecision decimals, every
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

enum class ParamLiteral;
// Replaces every occurrence of word in text (not only whole words) by value made a literal of the
// given kind for the place it stands in; inserted text is not searched again.
void ReplaceEveryLiteral(QString &text, const QString &word, const QString &value,
                         ParamLiteral kind);
