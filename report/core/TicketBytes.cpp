#include "report/core/TicketBytes.h"

#include "platform/TextConvert.h"
#include "report/core/CReportBand.h"

#include "foundation/XmlItems.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

enum TicketAction {
    ACTION_LINE_SPACING = 0, // 设置行间距: ESC 3 n
    ACTION_TEXT = 1,         // 输出内容: GS ! m, then the text
    ACTION_FEED_LINE = 2,    // 打印并换行: LF
    ACTION_FEED_PAPER = 3,   // 打印并走纸: ESC J n
};

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;
constexpr int kMaxCount = 254;

// GS ! m: 1 wide, 16 (0x10) tall, 17 (0x11) both; any other size the normal characters.
char characterSize(int font)
{
    switch (font) {
    case 1: return 0x01;
    case 2: return 0x10;
    case 3: return 0x11;
    default: return 0x00;
    }
}

QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

// A text in the ANSI code page followed by its two terminating zero bytes, as the printer takes it.
void appendText(QByteArray &out, const QString &text)
{
    out += toGbk(text);
    out += QByteArray(2, '\0');
}

QString xmlEscaped(const QString &text)
{
    QString out = text.toHtmlEscaped(); // & < > "
    out.replace(u'\'', QStringLiteral("&apos;"));
    return out;
}

} // namespace

QString FillTicket(const QString &actionText, const CReportBand &page)
{
    // Longer fields first, so that "?Item" does not eat the start of "?ItemNo"; a cell without a
    // field has no placeholder ("?" alone would replace every other one). Field names match in
    // any case, as everywhere a name names a field.
    std::vector<const CReportCell *> cells;
    for (const auto &cell : page.Cells)
        if (!cell->Field.isEmpty())
            cells.push_back(cell.get());
    std::stable_sort(cells.begin(), cells.end(), [](const CReportCell *a, const CReportCell *b) {
        return a->Field.size() > b->Field.size();
    });
    // One pass over the action text: a cell's value that holds another placeholder stays.
    QString filled;
    qsizetype copied = 0;
    for (qsizetype at = actionText.indexOf(u'?'); at >= 0; at = actionText.indexOf(u'?', at)) {
        const CReportCell *match = nullptr;
        for (const CReportCell *cell : cells)
            if (QStringView(actionText).mid(at + 1).startsWith(cell->Field, Qt::CaseInsensitive)) {
                match = cell;
                break;
            }
        if (!match) {
            ++at;
            continue;
        }
        filled += QStringView(actionText).mid(copied, at - copied);
        filled += xmlEscaped(match->Picture);
        at += 1 + match->Field.size();
        copied = at;
    }
    filled += QStringView(actionText).mid(copied);
    return filled;
}

QByteArray TicketBytes(const QString &actionText)
{
    QByteArray out;
    out += ESC;
    out += '@';
    QList<XmlItem> items;
    ReadXmlItems(actionText, &items);
    for (const XmlItem &item : items) {
        switch (item.intAttribute(QStringLiteral("ACTION"))) {
        case ACTION_LINE_SPACING:
            if (const int n = LeadingInt(item.text); n >= 0 && n <= kMaxCount)
                out += bytes({ESC, '3', char(n)});
            break;
        case ACTION_TEXT:
            out += bytes({GS, '!', characterSize(item.intAttribute(QStringLiteral("FONT")))});
            appendText(out, item.text);
            break;
        case ACTION_FEED_LINE:
            out += LF;
            break;
        case ACTION_FEED_PAPER:
            if (const int n = LeadingInt(item.text); n >= 0 && n <= kMaxCount)
                out += bytes({ESC, 'J', char(n)});
            break;
        default:
            break;
        }
    }
    out += bytes({GS, '!', '\0'});
    appendText(out, QStringLiteral("\n"));
    out += bytes({GS, 'V', 'B', '\0', LF, LF});
    out += bytes({ESC, 'm'});
    return out;
}
