/*
 * Helpers that act on a control's widget, or fill and send the MessageArgs record of a command.
 * Rights live as bits in a dynamic property of the widget: ImposeControlRight writes them, and
 * HandleCommonCommand reads them back before it shows or enables anything. Questions to a window
 * and Enter-key messages travel in a record on the caller's stack, so a receiver must not keep its
 * address after SendMessage returns. The command handlers return false for a code that is not
 * theirs, which lets a control try its next handler.
 */
#include "controls/ControlContract.h"

#include "data/CSerialFont.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "foundation/MessageType.h"
#include "foundation/NumberText.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "foundation/ProcessFacts.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QWidget>

#include <cstdlib>

int NewControlId()
{
    // Ids lie within 0 to 64999 and may repeat, since nothing checks whether one is already taken.
    return std::rand() % 65000;
}

bool PlaceControl(QWidget *control, QWidget *parent, const QRect &rect, int *controlId)
{
    if (!control || !parent)
        return false;
    *controlId = NewControlId();
    // setParent hides the widget, so a caller that wants it seen must show it afterwards.
    control->setParent(parent);
    control->setGeometry(rect);
    return true;
}

LRESULT Answer(MessageArgs *args, const QString &value)
{
    if (args)
        args->Value = value;
    // The result is 1 without a record too, so it does not prove that a value was stored.
    return 1;
}

namespace {

// The dynamic property that holds a control's ControlRightState bits.
constexpr char kRightsProperty[] = "lumoControlRights";

int rightsOf(const QObject *control)
{
    // A control without the property yields an invalid variant, which toInt reads as 0: no right
    // imposed.
    return control ? control->property(kRightsProperty).toInt() : 0;
}

} // namespace

void ImposeControlRight(QWidget *control, int state)
{
    if (!control)
        return;
    // The bits are merged, not replaced: a control hidden first (1) and disabled later (2) ends
    // with 3, so the second right does not lift the first.
    control->setProperty(kRightsProperty, rightsOf(control) | state);
    if (state & kHiddenByRight)
        control->hide();
    if (state & kDisabledByRight)
        control->setEnabled(false);
}

bool BarredByRight(const QObject *control)
{
    return rightsOf(control) != 0;
}

bool HandleCommonCommand(QWidget *control, int code)
{
    if (!control)
        return false;
    switch (code) {
    case MT_SHOW:
        // A refused show still counts as handled, so the caller does not pass the code on to other
        // handlers.
        if (!(rightsOf(control) & kHiddenByRight))
            control->show();
        return true;
    case MT_HIDE:
        control->hide();
        return true;
    case MT_ENABLE:
        if (!(rightsOf(control) & kDisabledByRight))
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
    // The place of the minus is not checked: "12.50", "-1.5" and "1-.5" pass, while "12" (no dot)
    // and "1.2.3" (two dots) do not. An empty text fails too.
    return dots == 1 && minus <= 1;
}

QString ShownValueText(const QString &value)
{
    if (!IsShownNumber(value))
        return value;
    // A plain number exactly in every digit; otherwise the longest leading number ("-" after the
    // digits ends it), read the same in every locale.
    const QString exact = FormatDecimalText(value, g_process.SoftPrecision);
    // A text that comes back unchanged counts as not converted and is formatted from its leading
    // number; for "12-.5" that number is 12.
    return exact != value ? exact : FormatDecimal(LeadingDouble(value), g_process.SoftPrecision);
}

QFont FontFromSerialFont(const CSerialFont &font)
{
    const LOGFONTW &lf = font.GetLogFont();
    QFont f(lf.FaceName());
    // Heights of -16 and 16 both give 16 pixels; 0 keeps the default size of QFont.
    const int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (height > 0)
        f.setPixelSize(height);
    // Weight 0 keeps the default; greater ones are held to the 1 to 1000 that QFont accepts.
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
    // RouteToChild sets Delivered when it finds the child, so a 0 left here means no such control,
    // while an empty Value with Delivered set is a real empty answer.
    if (answered)
        *answered = args.Delivered != 0;
    return args.Value;
}

QString PassEnterOrder(QWidget *control, int enterOrder)
{
    if (enterOrder < 0)
        return QStringLiteral("0");
    MessageArgs args;
    args.Value = QString::number(enterOrder);
    // The result is dropped: the answer is "1" even when no control took the focus, and
    // AskFocusedInputControl then counts the key as taken.
    SendMessage(control ? control->parentWidget() : nullptr, WM_DATACHANGE, MT_CHECK,
                LPARAM(&args));
    return QStringLiteral("1");
}

QString ValidateRequired(QWidget *control, int allowEmpty, const QString &name,
                         const QString &value)
{
    // Only a text of length 0 is empty; a value of spaces passes.
    if (allowEmpty || !value.isEmpty())
        return QStringLiteral("1");
    platform::prompt().messageBox(control, QStringLiteral("%1不能为空").arg(name),
                                  QStringLiteral("警告"), platform::MB_OK);
    return QStringLiteral("0");
}

bool HandleRightsCommand(int code, int *readOnly, int *noAdd, int *noDelete)
{
    int *flag = code == MT_SET_READONLY ? readOnly
        : code == MT_SET_NOADD          ? noAdd
        : code == MT_SET_NODELETE       ? noDelete
                                        : nullptr;
    // A null pointer for the matching flag ends here as well, so a control lacking that flag can
    // pass null and the code counts as not handled.
    if (!flag)
        return false;
    *flag = 1;
    return true;
}

void SetUpReportList(QTableWidget *list)
{
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->verticalHeader()->hide();
    list->setShowGrid(true);
}
