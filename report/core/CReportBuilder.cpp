/*
 * Lays a stored template out over a window's data, page by page. The constructor loads the
 * template; BuildPageList then splits the detail texts, sorts the bands by role, generates the
 * page header and footer cells and runs the list or the master-detail layout. The layout steps
 * share m_cursor, the free part of the current page, and m_pages, whose last entry takes new
 * cells. Both need startPage first, which in turn needs the body rectangle from placeFixedBands. y
 * points up, so placing a band lowers the cursor's top.
 */
#include "report/core/CReportBuilder.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/StatementLiteral.h"
#include "foundation/BuiltIns.h"
#include "data/KeyStatements.h"
#include "report/core/CReportPage.h"
#include "report/core/DetailRelation.h"
#include "report/core/PageListDocument.h"
#include "report/core/ReportCodes.h"
#include "report/core/ReportTemplateStore.h"

#include <algorithm>
#include <cstdlib>

namespace {

using NamedRecordset = CReportBuilder::NamedRecordset;

CADORecordset *findNamed(std::vector<NamedRecordset> &entries, const QString &name)
{
    for (NamedRecordset &entry : entries)
        if (entry.name == name)
            return entry.recordset.get();
    return nullptr;
}

// A band's height in hundredths of a millimetre.
int bandSpan(const CReportBand &band)
{
    return std::abs(band.Height * 100);
}

} // namespace

CReportBuilder::CReportBuilder(const CSendData &request, CDbConnection &connection,
                               QList<QPair<QString, QString>> builtIns)
    : m_request(request), m_connection(connection), m_builtIns(std::move(builtIns)),
      m_template(LoadReportTemplate(connection, request.Param)), m_cells(connection)
{
}

CReportBuilder::~CReportBuilder() = default;

void CReportBuilder::BuildPages(CGetData &reply)
{
    if (!m_template)
        return;
    reply.DataXml = BuildPageList();
    reply.Status = 1;
}

QString CReportBuilder::BuildPageList()
{
    if (!m_template)
        return {};
    // The three lists run in parallel by index, and split keeps empty parts so that they stay
    // aligned: with DetailCtrls "A;B;C" and Sql "s1$$s3", C still finds s3 and B an empty text.
    m_detailNames = m_template->DetailCtrls.split(u';');
    m_detailSql = m_request.Sql.split(u'$');
    m_detailRelations = m_request.KeyConditions.split(u'$');
    classifyBands();
    m_printable = m_template->PrintableArea();
    placeFixedBands();
    if (m_template->ReportType == REPORT_MASTER_DETAIL)
        buildMasterDetailReport();
    else
        buildListReport();
    return WritePageList(*m_template, m_pages);
}

// The pointers borrow from m_template. When two bands claim one role the later one wins, and
// groups keep the order in which their first band appears, which is the order they print in.
void CReportBuilder::classifyBands()
{
    m_pageHeader = m_reportHeader = m_reportFooter = m_pageFooter = nullptr;
    m_groups.clear();
    for (const auto &owned : m_template->Bands) {
        const CReportBand *band = owned.get();
        switch (band->Kind) {
        case BAND_PAGE_HEADER: m_pageHeader = band; continue;
        case BAND_REPORT_HEADER: m_reportHeader = band; continue;
        case BAND_REPORT_FOOTER: m_reportFooter = band; continue;
        case BAND_PAGE_FOOTER: m_pageFooter = band; continue;
        default: break;
        }
        const DetailBandKind kind = ClassifyDetailBand(band->Kind);
        if (kind.group < 0)
            continue;
        auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&](const DetailGroup &g) { return g.number == kind.group; });
        // insert returns the iterator of the new element, which holds even if the vector moved its
        // storage.
        if (group == m_groups.end())
            group = m_groups.insert(m_groups.end(), DetailGroup{kind.group});
        if (kind.base == BAND_DETAIL_HEADER)
            group->header = band;
        else if (kind.base == BAND_DETAIL)
            group->detail = band;
        else
            group->footer = band;
    }
}

// The page header from the top of the printable area down, the page footer from its bottom up;
// what lies between is the body of every page.
void CReportBuilder::placeFixedBands()
{
    // With the default page of 290 mm and margins of 20 mm the area runs from -2000 to -27000; a
    // 16 mm page header and footer shrink the body to -3600 down to -25400. The fixed cells are
    // generated once here and copied to each page.
    m_fixed = std::make_unique<CReportBand>();
    m_cursor = m_printable;
    const auto place = [&](const CReportBand &band, int y) {
        std::unique_ptr<CADORecordset> keyRow;
        if (!band.RowCtrl.isEmpty() && band.RowCtrl == m_template->MasterCtrl)
            keyRow = openKeyQuery();
        for (const auto &cell : band.Cells)
            addCell(cell->SourceCtrl == band.RowCtrl ? keyRow.get() : nullptr, *cell, y, *m_fixed);
    };
    if (m_pageHeader) {
        place(*m_pageHeader, m_cursor.top);
        m_cursor.top -= m_pageHeader->Height * 100;
    }
    if (m_pageFooter) {
        // The bottom is raised first, because the footer hangs down from the new bottom to the
        // margin.
        m_cursor.bottom += m_pageFooter->Height * 100;
        place(*m_pageFooter, m_cursor.bottom);
    }
    m_body = m_cursor;
}

// Appends a page, numbered from 1, with its own copies of the fixed cells, and makes the whole
// body free again.
void CReportBuilder::startPage()
{
    auto page = std::make_unique<CReportBand>();
    page->PageNo = int(m_pages.size()) + 1;
    for (const auto &cell : m_fixed->Cells) {
        auto copy = std::make_unique<CReportCell>();
        copy->CopyWithFont(*cell);
        page->Cells.push_back(std::move(copy));
    }
    m_pages.push_back(std::move(page));
    m_cursor = m_body;
}

// Returns the y of the band's top edge. With the cursor at -24000 and the body ending at -25400,
// 1400 are left: a 14 mm band still fits, a 16 mm band opens a new page. Callers must take
// m_pages.back() after this call, as the last page may have changed.
int CReportBuilder::placeBand(const CReportBand &band)
{
    const int need = bandSpan(band);
    // A band taller than the whole body goes on the page it starts, which it overflows; a new
    // page would be just as short and leave this one empty.
    if (need > m_cursor.top - m_cursor.bottom && m_cursor.top != m_body.top)
        startPage();
    const int y = m_cursor.top;
    m_cursor.top -= need;
    return y;
}

void CReportBuilder::addCell(CADORecordset *recordset, const CReportCell &cell, int bandY,
                             CReportBand &target)
{
    if (auto generated = m_cells.BuildCell(recordset, cell, bandY, m_printable))
        target.Cells.push_back(std::move(generated));
}

void CReportBuilder::placeBandCells(const CReportBand &band, CADORecordset *recordset)
{
    const int y = placeBand(band);
    for (const auto &cell : band.Cells)
        addCell(recordset, *cell, y, *m_pages.back());
}

// Returns a recordset in either case, but leaves it unopened when no key select can be built, so a
// caller that walks it checks IsOpen first.
std::unique_ptr<CADORecordset> CReportBuilder::openKeyQuery()
{
    // The master's focus row by its key-value list: the table and key fields as the catalogue
    // names them, every key value bound; a key field without a value is left out.
    auto recordset = std::make_unique<CADORecordset>(&m_connection);
    const BoundText select =
        BuildKeySelect(m_connection, m_request.Text5, m_request.Text6, m_request.Text7, KeyGaps::LeftOut);
    if (!select.text.isEmpty())
        recordset->OpenOne(select);
    return recordset;
}

std::unique_ptr<CADORecordset> CReportBuilder::openMasterData()
{
    auto recordset = std::make_unique<CADORecordset>(&m_connection);
    // The master's statement as designed: its values go to the engine beside it, in one pass
    // with the built-ins and its filter placeholders, which take the filter; the recordset takes
    // the filter too, and one it cannot take leaves those rows.
    const QString &sql = m_request.AutoRule;
    QString refusal;
    const BoundScript statement =
        BindScript(sql,
                   {ContentsValues(m_request.Contents).lookup(), {}, m_builtIns,
                    FilterMacros(sql, m_request.Filter, StatementLiteral(m_connection))},
                   m_connection, nullptr, &refusal);
    // A refused statement is not run: the reason is kept as the recordset's error and the
    // recordset stays closed.
    if (!refusal.isEmpty())
        recordset->SetLastError(refusal);
    else if (recordset->OpenDesigned(statement) && !m_request.Filter.isEmpty())
        recordset->SetFilter(m_request.Filter);
    return recordset;
}

// value() gives an empty text past the end of a list, so a grid without its SQL or relation counts
// as missing. The search then goes on to a later entry of the same name; on false the outputs are
// unchanged.
bool CReportBuilder::detailEntry(const QString &name, QString *sql, QString *relation) const
{
    for (qsizetype i = 0; i < m_detailNames.size(); ++i) {
        if (m_detailNames.at(i) != name || name.isEmpty())
            continue;
        const QString text = m_detailSql.value(i);
        const QString pairs = m_detailRelations.value(i);
        if (text.isEmpty() || pairs.isEmpty())
            continue;
        *sql = text;
        *relation = pairs;
        return true;
    }
    return false;
}

std::unique_ptr<CADORecordset> CReportBuilder::openDetail(const QString &sql, const QString &relation,
                                                          CADORecordset &master)
{
    return OpenDetailRecordset(m_connection, sql, relation, master);
}

// The first page must exist before a band is placed, since cells go to m_pages.back(). A group
// without a detail band is skipped together with its header and footer.
void CReportBuilder::buildListReport()
{
    startPage();
    buildReportHeader();
    for (const DetailGroup &group : m_groups)
        if (group.detail)
            expandDetailGroup(group);
    buildReportFooter();
}

// Cells of the band's own control read the master's focus row, the others the detail grid they
// name, opened against that row.
void CReportBuilder::buildReportHeader()
{
    if (!m_reportHeader)
        return;
    const CReportBand &band = *m_reportHeader;
    const int y = m_cursor.top; // the report header takes its place without a page break
    m_cursor.top -= bandSpan(band);
    std::unique_ptr<CADORecordset> master;
    std::vector<NamedRecordset> details;
    if (!band.RowCtrl.isEmpty() && band.RowCtrl == m_template->MasterCtrl) {
        master = openKeyQuery();
        // AttachCtrls acts as a switch here: when it is not empty, the grids of DetailCtrls that
        // have both texts are opened, whichever ones it lists.
        if (master->IsOpen() && !band.AttachCtrls.isEmpty()) {
            for (const QString &name : std::as_const(m_detailNames)) {
                QString sql, relation;
                if (detailEntry(name, &sql, &relation))
                    details.push_back({name, openDetail(sql, relation, *master), sql, relation, -1});
            }
        }
    }
    for (const auto &cell : band.Cells) {
        CADORecordset *source = cell->SourceCtrl == band.RowCtrl ? master.get()
                                                                 : findNamed(details, cell->SourceCtrl);
        addCell(source, *cell, y, *m_pages.back());
    }
}

void CReportBuilder::buildReportFooter()
{
    if (!m_reportFooter)
        return;
    const CReportBand &band = *m_reportFooter;
    const int y = placeBand(band);
    std::unique_ptr<CADORecordset> master;
    if (!band.RowCtrl.isEmpty() && band.RowCtrl == m_template->MasterCtrl)
        master = openKeyQuery();
    for (const auto &cell : band.Cells)
        addCell(master.get(), *cell, y, *m_pages.back());
}

// Chooses the rows the band repeats (main) and the recordsets its other cells may read (named). A
// band on the master grid repeats the focus row or the master's data, its attached grids following
// record by record; a band on a detail grid repeats that grid for the focus row, and its attached
// grids stay fixed.
void CReportBuilder::expandDetailGroup(const DetailGroup &group)
{
    const CReportBand &detail = *group.detail;
    const QString &masterName = m_template->MasterCtrl;
    if (detail.RowCtrl.isEmpty() || masterName.isEmpty())
        return;
    const bool repeatsMaster = detail.RowCtrl == masterName;
    std::unique_ptr<CADORecordset> main;
    std::vector<NamedRecordset> named;
    if (repeatsMaster) {
        main = detail.RowFocusOnly == 1 ? openKeyQuery() : openMasterData();
        if (!detail.AttachCtrls.isEmpty()) {
            // Opened against the first record, so they count as queried for it.
            for (const QString &name : std::as_const(m_detailNames)) {
                QString sql, relation;
                if (detailEntry(name, &sql, &relation))
                    named.push_back({name, openDetail(sql, relation, *main), sql, relation, 1});
            }
        }
    } else {
        // The band repeats a detail grid of the master's focus row.
        named.push_back({masterName, openKeyQuery(), QString(), QString(), -1});
        // Refers to the recordset itself, not to its entry, so it stays valid when named grows and
        // moves its entries.
        CADORecordset &masterRow = *named.front().recordset;
        QStringList names = detail.AttachCtrls.split(u';', Qt::SkipEmptyParts);
        // The band's own grid goes last and becomes main; without its texts main stays null and
        // the group prints nothing.
        names.append(detail.RowCtrl);
        for (const QString &name : std::as_const(names)) {
            QString sql, relation;
            if (!detailEntry(name, &sql, &relation))
                continue;
            auto recordset = openDetail(sql, relation, masterRow);
            if (name == detail.RowCtrl)
                main = std::move(recordset);
            else
                named.push_back({name, std::move(recordset), sql, relation, -1});
        }
    }
    if (!main || !main->IsOpen())
        return;

    repeatGroup(group, *main, [&](const CReportCell &cell) -> CADORecordset * {
        if (cell.SourceCtrl == detail.RowCtrl)
            return main.get();
        for (NamedRecordset &entry : named) {
            if (entry.name != cell.SourceCtrl)
                continue;
            // Each attached grid is queried again at most once per master record.
            const int record = main->GetAbsolutePosition();
            // For record 3 with four cells on one attached grid, the first cell reopens it and
            // sets queriedFor to 3, and the other three reuse it. The grids opened above carry 1,
            // so record 1 costs no second query.
            if (repeatsMaster && entry.queriedFor != record) {
                entry.recordset = openDetail(entry.sql, entry.relation, *main);
                entry.queriedFor = record;
            }
            return entry.recordset.get();
        }
        return nullptr;
    });
}

// Header and footer print once around the records, not again on the pages in between, and an empty
// recordset prints nothing.
void CReportBuilder::repeatGroup(const DetailGroup &group, CADORecordset &rows,
                                 const std::function<CADORecordset *(const CReportCell &)> &sourceOf)
{
    const bool hasRecords = rows.GetRecordCount() > 0;
    if (group.header && hasRecords)
        placeBandCells(*group.header, &rows);
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        // Placed once per record so that its cells share one y and one page.
        const int y = placeBand(*group.detail);
        for (const auto &cell : group.detail->Cells)
            addCell(sourceOf(*cell), *cell, y, *m_pages.back());
    }
    if (group.footer && hasRecords)
        placeBandCells(*group.footer, &rows);
}

// Here the report header band is repeated for each master record, with that record's detail groups
// below it, on the same page while there is room. If the band is not bound to the master grid, the
// result is one page with the fixed cells alone.
void CReportBuilder::buildMasterDetailReport()
{
    startPage();
    const CReportBand *header = m_reportHeader;
    if (!header || header->RowCtrl.isEmpty() || header->RowCtrl != m_template->MasterCtrl)
        return;
    std::unique_ptr<CADORecordset> master = openMasterData();
    if (!master->IsOpen())
        return;
    for (master->MoveFirst(); !master->IsEOF(); master->MoveNext()) {
        const int y = placeBand(*header);
        for (const auto &cell : header->Cells)
            addCell(cell->SourceCtrl == header->RowCtrl ? master.get() : nullptr, *cell, y,
                    *m_pages.back());
        for (const DetailGroup &group : m_groups)
            if (group.detail)
                expandDetailGroupMD(group, *master);
    }
    buildReportFooter();
}

// Opens the group's grid afresh for the master's current record. Cells naming another control get
// no recordset, so attached grids play no part here.
void CReportBuilder::expandDetailGroupMD(const DetailGroup &group, CADORecordset &master)
{
    const CReportBand &detail = *group.detail;
    QString sql, relation;
    if (detail.RowCtrl.isEmpty() || m_template->MasterCtrl.isEmpty()
        || !detailEntry(detail.RowCtrl, &sql, &relation))
        return;
    std::unique_ptr<CADORecordset> rows = openDetail(sql, relation, master);
    if (!rows->IsOpen())
        return;
    repeatGroup(group, *rows, [&](const CReportCell &cell) {
        return cell.SourceCtrl == detail.RowCtrl ? rows.get() : nullptr;
    });
}
