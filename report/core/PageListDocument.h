#pragma once
// The page-list document: the wire form of generated report pages. Root "Contents" with the page
// settings PAGEWIDTH, PAGEHEIGHT, REPORTTYPE, PRINTTYPE, PRINTPORT and ACTIONSTR, then one element
// "PAGE<n>" per page holding an "I" element per generated cell (text = display text; attributes
// F T D X Y W H B L HS VS LL RL TL BL FH FN FC FW).
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CReportBand;
class CReportPage;

// Writes the settings of the template and the pages, in order. Each page's cells are completed in
// place first: page numbers ("第%d页"), page counts ("共%d页"), page sums and averages over the
// page's field cells of the same field, and capital numerals of sums and averages. Each page is
// deleted once written, so the list is empty afterwards.
QString WritePageList(const CReportPage &settings, std::vector<std::unique_ptr<CReportBand>> &pages);

// The number of pages of a page-list document: the last n for which "PAGE1" … "PAGE<n>" all
// exist; 0 for none or a document that does not parse.
int PageListPageCount(const QString &document);

// The display texts of page n's cells, in order; empty for a missing page or a document that does
// not parse.
QStringList PageListTexts(const QString &document, int page);
