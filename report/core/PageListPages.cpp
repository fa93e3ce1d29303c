/*
 * Rebuilds page objects from the document in one forward pass. Settings and pages gather in local
 * variables and reach the caller only after the whole text has parsed, so a failed read leaves the
 * caller's objects untouched. Pages are keyed by number, so their order in the document does not
 * matter.
 */
#include "report/core/PageListPages.h"

#include "platform/TextConvert.h"
#include "report/core/CReportBand.h"

#include <QXmlStreamReader>

#include <map>

namespace {

int intAttribute(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    return LeadingInt(attributes.value(name).toString());
}

std::unique_ptr<CReportCell> readCell(QXmlStreamReader &reader)
{
    // Taken before readElementText moves the reader past the start tag and its attributes.
    const QXmlStreamAttributes a = reader.attributes();
    auto cell = std::make_unique<CReportCell>();
    cell->Field = a.value(QLatin1StringView("F")).toString();
    cell->Type = intAttribute(a, QLatin1StringView("T"));
    const int x = intAttribute(a, QLatin1StringView("X"));
    const int y = intAttribute(a, QLatin1StringView("Y"));
    // W and H are extents, while this rectangle holds edges: X 10 with W 30 gives right 40, and Y
    // -20 with H -5 gives bottom -25.
    cell->Rect = {x, y, x + intAttribute(a, QLatin1StringView("W")), y + intAttribute(a, QLatin1StringView("H"))};
    cell->BackColor = intAttribute(a, QLatin1StringView("B"));
    cell->LineColor = intAttribute(a, QLatin1StringView("L"));
    cell->HAlign = intAttribute(a, QLatin1StringView("HS"));
    cell->VAlign = intAttribute(a, QLatin1StringView("VS"));
    cell->LeftLine = intAttribute(a, QLatin1StringView("LL"));
    cell->RightLine = intAttribute(a, QLatin1StringView("RL"));
    cell->TopLine = intAttribute(a, QLatin1StringView("TL"));
    cell->BottomLine = intAttribute(a, QLatin1StringView("BL"));
    cell->Font.SetHeight(intAttribute(a, QLatin1StringView("FH")));
    cell->Font.SetFaceName(a.value(QLatin1StringView("FN")).toString());
    cell->Font.SetColor(intAttribute(a, QLatin1StringView("FC")));
    cell->Font.SetWeight(intAttribute(a, QLatin1StringView("FW")));
    // Also consumes the end tag, which leaves the page loop at the next sibling. A child element
    // inside the cell is a reader error and fails the whole document.
    cell->Picture = reader.readElementText();
    return cell;
}

} // namespace

bool ReadPageList(const QString &document, PageListSettings *settings,
                  std::vector<std::unique_ptr<CReportBand>> *pages)
{
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return false;
    PageListSettings read;
    std::map<int, std::unique_ptr<CReportBand>> byNumber;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"PRINTPORT") {
            read.printPort = reader.readElementText();
        } else if (name == u"ACTIONSTR") {
            read.actionStr = reader.readElementText();
        } else if (name == u"PRINTTYPE") {
            read.printType = LeadingInt(reader.readElementText());
        } else if (name == u"PAGEWIDTH") {
            read.pageWidth = LeadingInt(reader.readElementText());
        } else if (name == u"PAGEHEIGHT") {
            read.pageHeight = LeadingInt(reader.readElementText());
        } else if (name.startsWith(u"PAGE")) {
            // Must come after PAGEWIDTH and PAGEHEIGHT, which share the prefix and would be
            // skipped here as pages without a number.
            bool number = false;
            const int n = name.sliced(4).toInt(&number);
            if (!number || n < 1) {
                // Without the skip, the loop would step into this element and take its children
                // for top-level ones.
                reader.skipCurrentElement();
                continue;
            }
            auto page = std::make_unique<CReportBand>();
            page->PageNo = n;
            while (reader.readNextStartElement()) {
                if (reader.name() == u"I")
                    page->Cells.push_back(readCell(reader));
                else
                    reader.skipCurrentElement();
            }
            // A repeated page number replaces the earlier page.
            byNumber[n] = std::move(page);
        } else {
            reader.skipCurrentElement();
        }
    }
    // The loops end in the same way at a closing tag and on a parse error, so only this check
    // tells them apart.
    if (reader.hasError())
        return false;
    *settings = read;
    pages->clear();
    // Stops at the first gap: of pages 1, 2 and 4, only 1 and 2 are returned.
    for (int n = 1; byNumber.count(n) != 0; ++n)
        pages->push_back(std::move(byNumber[n]));
    return true;
}
