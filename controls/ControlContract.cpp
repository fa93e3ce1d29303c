#include "controls/ControlContract.h"

#include "data/CSerialFont.h"
#include "platform/Messages.h"
#include "shell/core/MessageType.h"
#include "shell/core/NumberText.h"
#include "shell/core/SafeLiteral.h"
#include "shell/core/Session.h"
#include "shell/core/WindowMessages.h"

#include <QWidget>

#include <cstdlib>
#include <cwchar>
#include <string>

int NewControlId()
{
    return std::rand() % 65000;
}

bool HandleCommonCommand(QWidget *control, int code)
{
    if (!control)
        return false;
    switch (code) {
    case MT_SHOW:
        control->show();
        return true;
    case MT_HIDE:
        control->hide();
        return true;
    case MT_ENABLE:
        control->setEnabled(true);
        return true;
    case MT_DISABLE:
        control->setEnabled(false);
        return true;
    default:
        return false;
    }
}

bool IsShownNumber(const QString &value)
{
    int dots = 0;
    int minus = 0;
    for (const QChar c : value) {
        if (c == u'.')
            ++dots;
        else if (c == u'-')
            ++minus;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return dots == 1 && minus <= 1;
}

QString ShownValueText(const QString &value)
{
    if (!IsShownNumber(value))
        return value;
    // wcstod: the longest leading number; "-" after the digits ends it.
    const std::wstring wide = value.toStdWString();
    return FormatDecimal(std::wcstod(wide.c_str(), nullptr), g_nSoftPrecision);
}

QFont FontFromSerialFont(const CSerialFont &font)
{
    const LOGFONTW &lf = font.GetLogFont();
    QFont f(lf.FaceName());
    const int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (height > 0)
        f.setPixelSize(height);
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(qBound(1, int(lf.lfWeight), 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

QString AskWindowValue(QObject *window, const QString &name, bool *answered)
{
    MessageArgs args;
    args.Target = name;
    args.Delivered = 0;
    SendMessage(window, WM_SENDTOWND, MT_GET_VALUE, LPARAM(&args));
    if (answered)
        *answered = args.Delivered != 0;
    return args.Value;
}

void ReplaceEveryLiteral(QString &text, const QString &word, const QString &value,
                         ParamLiteral kind)
{
    if (word.isEmpty())
        return;
    qsizetype pos = text.indexOf(word);
    while (pos >= 0) {
        const QString literal = LiteralAt(text, pos, value, kind);
        text.replace(pos, word.size(), literal);
        pos = text.indexOf(word, pos + literal.size());
    }
}
