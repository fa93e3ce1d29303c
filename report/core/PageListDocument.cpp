#include "report/core/PageListDocument.h"

#include "platform/TextConvert.h"
#include "report/core/CReportPage.h"
#include "report/core/ReportCodes.h"
#include "foundation/ChineseText.h"
#include "foundation/NumberText.h"

#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>

namespace {

bool isFieldCell(int type)
{
    return type == CELL_FIELD || type == CELL_FIELD_VALUE_AT || type == CELL_ROW_COL_VALUE;
}

// The sum or average over the field cells of the page that show the cell's field.
void fillPageTotal(CReportCell &cell, const CReportBand &page)
{
    double sum = 0;
    int count = 0;
    for (const auto &other : page.Cells) {
        if (isFieldCell(other->Type) && other->Field == cell.Field) {
            sum += LeadingDouble(other->Picture);
            ++count;
        }
    }
    if (cell.Type == CELL_PAGE_SUM)
        cell.Picture = FormatDecimal(sum, cell.Precision);
    else if (count > 0)
        cell.Picture = FormatDecimal(sum / count, cell.Precision);
}

void completeCell(CReportCell &cell, const CReportBand &page, int pageNo, int pageCount)
{
    switch (cell.Type) {
    case CELL_PAGE_NO:
        cell.Picture = QStringLiteral("第%1页").arg(pageNo);
        break;
    case CELL_PAGE_COUNT:
        cell.Picture = QStringLiteral("共%1页").arg(pageCount);
        break;
    case CELL_PAGE_SUM:
    case CELL_PAGE_AVG:
        fillPageTotal(cell, page);
        break;
    default:
        break;
    }
    const bool total = cell.Type == CELL_TOTAL_SUM || cell.Type == CELL_TOTAL_AVG
        || cell.Type == CELL_PAGE_SUM || cell.Type == CELL_PAGE_AVG;
    if (total && cell.Format == FORMAT_MONEY_CAPITALS)
        cell.Picture = ToChineseMoneyText(cell.Picture);
    else if (total && cell.Format == FORMAT_CAPITALS)
        cell.Picture = ToChineseMoneyTextNoSuffix(cell.Picture);
}

// Appends text with the characters that mean something in XML escaped. Carriage returns are
// written as references so that a reader gives them back, and in attribute values tabs and line
// feeds too (a reader would fold them into blanks); characters XML cannot carry are left out.
void appendEscaped(QString &out, QStringView text, bool attribute)
{
    // Runs of plain characters are appended whole; only the others are looked at one by one.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool plain = c >= 0x20 ? (c != u'&' && c != u'<' && c != u'>' && c != u'"'
                                         && c != 0xFFFE && c != 0xFFFF)
                                     : (!attribute && (c == u'\n' || c == u'\t'));
        if (plain)
            continue;
        out.append(text.sliced(plainFrom, i - plainFrom));
        plainFrom = i + 1;
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\r': out += u"&#13;"; break;
        case u'\n': out += u"&#10;"; break;
        case u'\t': out += u"&#9;"; break;
        default: break; // not allowed in XML: left out
        }
    }
    out.append(text.sliced(plainFrom));
}

void appendTextElement(QString &out, QStringView name, QStringView text)
{
    out += u'<';
    out += name;
    out += u'>';
    appendEscaped(out, text, false);
    out += u"</";
    out += name;
    out += u'>';
}

// One attribute of a decimal value, put together in a small buffer and appended at once.
void appendNumber(QString &out, QStringView name, int value)
{
    char digits[16];
    const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    char16_t attribute[32];
    qsizetype n = 0;
    attribute[n++] = u' ';
    for (const QChar c : name.first(std::min<qsizetype>(name.size(), 8)))
        attribute[n++] = c.unicode();
    attribute[n++] = u'=';
    attribute[n++] = u'"';
    for (const char *d = digits; d != end; ++d)
        attribute[n++] = char16_t(*d);
    attribute[n++] = u'"';
    out.append(QStringView(attribute, n));
}

void appendText(QString &out, QStringView name, QStringView value)
{
    out += u' ';
    out += name;
    out += u"=\"";
    appendEscaped(out, value, true);
    out += u'"';
}

// One "I" element: the display text with the cell's field, type, format, place, colours,
// alignment, borders and font as attributes, in this order.
void appendCell(QString &out, const CReportCell &cell)
{
    out += u"<I";
    appendText(out, u"F", cell.Field);
    appendNumber(out, u"T", cell.Type);
    appendNumber(out, u"D", cell.Format);
    appendNumber(out, u"X", cell.Rect.left);
    appendNumber(out, u"Y", cell.Rect.top);
    appendNumber(out, u"W", cell.Rect.right);
    appendNumber(out, u"H", cell.Rect.bottom);
    appendNumber(out, u"B", cell.BackColor);
    appendNumber(out, u"L", cell.LineColor);
    appendNumber(out, u"HS", cell.HAlign);
    appendNumber(out, u"VS", cell.VAlign);
    appendNumber(out, u"LL", cell.LeftLine);
    appendNumber(out, u"RL", cell.RightLine);
    appendNumber(out, u"TL", cell.TopLine);
    appendNumber(out, u"BL", cell.BottomLine);
    const LOGFONTW &font = cell.Font.GetLogFont();
    appendNumber(out, u"FH", font.lfHeight);
    appendText(out, u"FN", font.FaceName());
    appendNumber(out, u"FC", int(cell.Font.GetColor()));
    appendNumber(out, u"FW", font.lfWeight);
    out += u'>';
    appendEscaped(out, cell.Picture, false);
    out += u"</I>";
}

} // namespace

// The document is written straight into one string sized for it: a report of thousands of pages
// holds hundreds of thousands of cells, and a general XML writer spends most of the run on them.
QString WritePageList(const CReportPage &settings, std::vector<std::unique_ptr<CReportBand>> &pages)
{
    qsizetype cellCount = 0;
    for (const auto &page : pages)
        cellCount += qsizetype(page->Cells.size());
    QString text;
    text.reserve(512 + cellCount * 224);
    text += u"<Contents>";
    appendTextElement(text, u"PAGEWIDTH", QString::number(settings.PageWidth));
    appendTextElement(text, u"PAGEHEIGHT", QString::number(settings.PageHeight));
    appendTextElement(text, u"REPORTTYPE", QString::number(settings.ReportType));
    appendTextElement(text, u"PRINTTYPE", QString::number(settings.PrintType));
    appendTextElement(text, u"PRINTPORT", settings.PrintPort);
    appendTextElement(text, u"ACTIONSTR", settings.ActionStr);
    const int pageCount = int(pages.size());
    for (int n = 1; n <= pageCount; ++n) {
        std::unique_ptr<CReportBand> page = std::move(pages[n - 1]);
        const QString name = QStringLiteral("PAGE%1").arg(n);
        text += u'<';
        text += name;
        text += u'>';
        for (const auto &cell : page->Cells) {
            completeCell(*cell, *page, n, pageCount);
            appendCell(text, *cell);
        }
        text += u"</";
        text += name;
        text += u'>';
    }
    pages.clear();
    text += u"</Contents>";
    return text;
}

int PageListPageCount(const QString &document)
{
    QXmlStreamReader reader(document);
    QSet<QString> pages;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (++depth == 2)
                pages.insert(reader.name().toString());
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    if (reader.hasError())
        return 0;
    int count = 0;
    while (pages.contains(QStringLiteral("PAGE%1").arg(count + 1)))
        ++count;
    return count;
}

QStringList PageListTexts(const QString &document, int page)
{
    const QString pageName = QStringLiteral("PAGE%1").arg(page);
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement()) // Contents
        return {};
    while (reader.readNextStartElement()) {
        if (reader.name() != pageName) {
            reader.skipCurrentElement();
            continue;
        }
        QStringList texts;
        while (reader.readNextStartElement())
            texts.append(reader.readElementText());
        return reader.hasError() ? QStringList() : texts;
    }
    return {};
}
