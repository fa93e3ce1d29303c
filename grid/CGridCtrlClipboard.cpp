// Clipboard and printing of the grid.
#include "grid/CGridCtrl.h"
#include "grid/GridClipboardText.h"

#include "res/Strings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>

#include <ctime>

// Moves the grid's cells to and from the clipboard as plain text and prints the grid page by page.
// Copy and cut share one text built from the selection; cut then empties the cells, and paste lays
// the fields of the clipboard text out from the current cell. Printing has a fixed order:
// OnBeginPrinting measures the font, sizes the logical page and splits the rows into pages,
// OnPrint draws one page from those stored measures, and OnEndPrinting releases the font.
// PrintGrid runs that order for a printer.
QMimeData *CGridCtrl::CopySelectionToData()
{
    const QString text = BuildSelectionText(*this);
    // A null text yields no data object, while an empty but non-null one still does. Both callers
    // test for the null, so a copy of nothing leaves the old clipboard contents alone.
    if (text.isNull())
        return nullptr;
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

void CGridCtrl::OnEditCopy()
{
    // The clipboard takes ownership of the data object, so it is not deleted here.
    if (QMimeData *data = CopySelectionToData())
        QGuiApplication::clipboard()->setMimeData(data);
}

void CGridCtrl::OnEditCut()
{
    if (!m_bEditable)
        return;
    QMimeData *data = CopySelectionToData();
    if (!data)
        return;
    QGuiApplication::clipboard()->setMimeData(data);
    // Runs only after the copy is on the clipboard. Read-only cells are skipped there, so a cut
    // may leave part of the selection filled.
    ClearSelectedCells();
}

void CGridCtrl::ClearSelectedCells()
{
    if (!m_bEditable)
        return;
    // The loop walks a copy, so a listener that changes the selection during the notifications
    // cannot upset it.
    const auto selected = m_SelectedCellMap;
    for (const GridCellPos &pos : selected) {
        CGridCellObject *cell = GetCell(pos.row, pos.col);
        if (!cell || (cell->state & GCS_READONLY))
            continue;
        emit gridNotify(GVN_BEGINLABELEDIT, pos.row, pos.col);
        EmptyCell(*cell, pos.row, pos.col);
        SetModified(true, pos.row, pos.col);
        emit gridNotify(GVN_ENDLABELEDIT, pos.row, pos.col);
    }
    if (m_bCreated)
        viewport()->update();
}

void CGridCtrl::OnEditPaste()
{
    if (!m_bEditable)
        return;
    GridCellPos target = m_idCurrentCell;
    // Without a valid current cell the paste starts at the first non-fixed cell; a grid that has
    // none takes nothing.
    if (!IsValid(target))
        target = GetTopLeftNonFixedCell();
    if (!IsValid(target))
        return;
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
        PasteData(target.row, target.col, data);
}

bool CGridCtrl::PasteData(int row, int col, const QMimeData *data)
{
    if (!IsValid(row, col) || !m_bEditable || (GetItemState(row, col) & GCS_READONLY) || !data
        || !data->hasText())
        return false;
    const QList<QStringList> lines = SplitPasteText(data->text());
    for (int line = 0; line < lines.size(); ++line) {
        const int targetRow = row + line;
        const QStringList &fields = lines.at(line);
        for (int k = 0; k < fields.size(); ++k) {
            const int targetCol = col + k;
            // Fields that fall outside the grid are dropped; a paste adds no rows or columns.
            if (!IsValid(targetRow, targetCol))
                continue;
            emit gridNotify(GVN_BEGINLABELEDIT, targetRow, targetCol);
            SetItemText(targetRow, targetCol, fields.at(k));
            SetModified(true, targetRow, targetCol);
            emit gridNotify(GVN_ENDLABELEDIT, targetRow, targetCol);
            // Only the selected bit is taken out; the other state bits of the cell stay as they
            // are.
            SetItemState(targetRow, targetCol, GetItemState(targetRow, targetCol) & ~GCS_SELECTED);
        }
    }
    if (m_bCreated)
        viewport()->update();
    return true;
}

bool CGridCtrl::CanCopy() const
{
    const GridCellSpan span = GetSelectedCellRange();
    return IsValid(span) && span.rowSpan() > 0 && span.colSpan() > 0;
}

bool CGridCtrl::CanCut() const
{
    return CanCopy() && m_bEditable;
}

bool CGridCtrl::CanPaste() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return IsValid(m_idCurrentCell) && m_bEditable
        && !(GetItemState(m_idCurrentCell.row, m_idCurrentCell.col) & GCS_READONLY) && data
        && data->hasText();
}

// ---------------------------------------------------------------------------------------------
// Printing

void CGridCtrl::OnBeginPrinting(QPainter *painter, PrintInfo *info)
{
    if (!painter || !info || m_nRows <= m_nFixedRows)
        return;
    // A font left over from an earlier run is released first, so starting again without
    // OnEndPrinting loses no memory.
    delete m_pPrinterFont;
    m_pPrinterFont = new QFont(QStringLiteral("Times New Roman"));
    m_pPrinterFont->setPixelSize(9);
    m_pPrinterFont->setWeight(QFont::Normal);
    const QFont oldFont = painter->font();
    painter->setFont(*m_pPrinterFont);
    const QFontMetrics fm = painter->fontMetrics();
    m_nPrintCharWidth = std::max(1, fm.horizontalAdvance(QStringLiteral(
                                        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ")) / 52);
    m_nPrintCharHeight = std::max(1, fm.height());
    const QRect device = painter->viewport();
    m_PrinterPageSize = device.size();
    // The logical page is as wide as the grid plus four character widths on either side. OnPrint
    // maps that width onto the paper, so a wide grid is scaled down and its columns are not split
    // over pages.
    m_nPageWidth = GetVirtualWidth() + 8 * m_nPrintCharWidth;
    // Keeps the proportions of the device: a logical width of 1000 on a device of 2000 by 3000
    // gives a height of 1500. The product is taken in 64 bits so that it cannot overflow.
    m_nPageHeight = m_PrinterPageSize.width() > 0
        ? int(qint64(m_nPageWidth) * m_PrinterPageSize.height() / m_PrinterPageSize.width())
        : 0;
    // Of the six character heights, three go to the header with its gap and two to the footer,
    // which leaves one between body and footer.
    m_nPageBodyHeight = m_nPageHeight - 6 * m_nPrintCharHeight - GetFixedRowHeight();

    // A new page begins with the row that makes the body height overflow.
    m_PageStartRows.clear();
    m_PageStartRows.append(m_nFixedRows);
    int used = 0;
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        used += GetRowHeight(row);
        // With a body height of 100 and rows of 40, the third row brings the sum to 120 and opens
        // a new page. A row taller than the body stays on the page it begins, so no page is left
        // empty.
        if (used > m_nPageBodyHeight && row > m_PageStartRows.last()) {
            m_PageStartRows.append(row);
            used = GetRowHeight(row);
        }
    }
    const int pages = int(m_PageStartRows.size());
    m_nPrintPageCount = pages;
    info->maxPage = pages;
    info->currentPage = 1;
    painter->setFont(oldFont);
}

void CGridCtrl::OnPrint(QPainter *painter, PrintInfo *info)
{
    if (!painter || !info || !m_pPrinterFont)
        return;
    painter->save();
    PreparePaint();
    painter->setFont(*m_pPrinterFont);
    // The window starts at a negative x, which puts the left margin there and lets the first
    // column begin at 0.
    painter->setWindow(-4 * m_nPrintCharWidth, 0, m_nPageWidth, m_nPageHeight);
    painter->setViewport(0, 0, m_PrinterPageSize.width(), m_PrinterPageSize.height());
    m_bPrinting = true;

    info->drawRect = QRect(0, 0, m_nPageWidth - 8 * m_nPrintCharWidth, 2 * m_nPrintCharHeight);
    PrintHeader(painter, info);
    painter->translate(0, 3 * m_nPrintCharHeight);
    PrintColumnHeadings(painter, info);
    painter->translate(0, GetFixedRowHeight());

    // The rows of this page, as the page rule split them.
    const int page = std::clamp(info->currentPage, 1, int(std::max<qsizetype>(1, m_PageStartRows.size())));
    // Pages count from 1 and the list from 0. With starts 1, 20 and 39, page 2 prints rows 20 to
    // 38, and page 3 runs to the last row.
    int row = m_PageStartRows.value(page - 1, m_nFixedRows);
    const int end = page < m_PageStartRows.size() ? m_PageStartRows.at(page) : m_nRows;
    const QPen linePen(QColor(0, 0, 0), 0);
    int y = 0;
    for (; row < end; ++row) {
        const int h = GetRowHeight(row);
        int x = 0;
        for (int col = 0; col < m_nCols; ++col) {
            const int w = GetColumnWidth(col);
            const QRect rect(x, y, w, h);
            if (col < m_nFixedCols)
                DrawFixedCell(*painter, row, col, rect, false);
            else
                DrawCell(*painter, row, col, rect, false);
            // Set again for each cell, because the cell drawing above works on the same painter
            // and may leave another pen.
            painter->setPen(linePen);
            // 1 draws the horizontal lines, 2 the vertical ones and 3 both.
            if (m_nGridLines == 3 || m_nGridLines == 1)
                painter->drawLine(x, y + h - 1, x + w - 1, y + h - 1);
            if (m_nGridLines == 3 || m_nGridLines == 2)
                painter->drawLine(x + w - 1, y, x + w - 1, y + h - 1);
            x += w;
        }
        painter->setPen(linePen);
        // The cells draw only their bottom and right lines, so the left border of the row is added
        // here.
        painter->drawLine(0, y, 0, y + h - 1);
        y += h;
    }
    // Takes back both shifts made above, because the footer's band is measured from the top of the
    // page.
    painter->translate(0, -(3 * m_nPrintCharHeight + GetFixedRowHeight()));
    info->drawRect = QRect(0, m_nPageHeight - 2 * m_nPrintCharHeight,
                           m_nPageWidth - 8 * m_nPrintCharWidth, 2 * m_nPrintCharHeight);
    PrintFooter(painter, info);
    m_bPrinting = false;
    painter->restore();
}

void CGridCtrl::PrintColumnHeadings(QPainter *painter, PrintInfo *)
{
    int y = 0;
    for (int row = 0; row < m_nFixedRows; ++row) {
        const int h = GetRowHeight(row);
        int x = 0;
        for (int col = 0; col < m_nCols; ++col) {
            const int w = GetColumnWidth(col);
            DrawFixedCell(*painter, row, col, QRect(x, y, w, h), false);
            x += w;
        }
        y += h;
    }
}

void CGridCtrl::PrintHeader(QPainter *painter, PrintInfo *info)
{
    painter->save();
    QFont bold = *m_pPrinterFont;
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    painter->setPen(Qt::black);
    const QRect band = info->drawRect;
    painter->drawText(band, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      res::AFX_IDS_APP_TITLE);
    QString caption;
    // The nearest ancestor that has a title supplies the caption; if none has one, the caption
    // stays empty.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (!w->windowTitle().isEmpty()) {
            caption = w->windowTitle();
            break;
        }
    }
    painter->drawText(band, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    painter->drawLine(band.left(), band.bottom(), band.right(), band.bottom());
    painter->restore();
}

void CGridCtrl::PrintFooter(QPainter *painter, PrintInfo *info)
{
    painter->save();
    QRect band = info->drawRect;
    painter->setPen(Qt::black);
    painter->drawLine(band.left(), band.top(), band.right(), band.top());
    QFont bold = *m_pPrinterFont;
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    band.translate(0, m_nPrintCharHeight / 2);
    painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QStringLiteral("Page %1 of %2").arg(info->currentPage).arg(info->maxPage));
    char stamp[128] = {};
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%c", std::localtime(&now));
    painter->drawText(band, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      QString::fromLocal8Bit(stamp));
    painter->restore();
}

void CGridCtrl::OnEndPrinting(QPainter *, PrintInfo *)
{
    delete m_pPrinterFont;
    m_pPrinterFont = nullptr;
}

int CGridCtrl::PrintGrid(QPrinter *printer)
{
    if (!printer)
        return 0;
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    PrintInfo info;
    OnBeginPrinting(&painter, &info);
    int printed = 0;
    for (int page = 1; page <= info.maxPage; ++page) {
        // The printer already stands on its first page when painting begins, so a new one is asked
        // for only from page 2 on.
        if (page > 1)
            printer->newPage();
        info.currentPage = page;
        OnPrint(&painter, &info);
        ++printed;
    }
    OnEndPrinting(&painter, &info);
    painter.end();
    return printed;
}

QPixmap CGridCtrl::CreateDragImage(QSize *hotSpot)
{
    QRect rect;
    if (!GetCellRect(m_idCurrentCell.row, m_idCurrentCell.col, &rect))
        return QPixmap();
    QPixmap image(rect.size());
    // The colour is packed with red in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
    image.fill(QColor(int(m_crTextBkColour & 0xFF), int((m_crTextBkColour >> 8) & 0xFF),
                      int((m_crTextBkColour >> 16) & 0xFF)));
    {
        // The painter lives in its own block, so it has finished with the pixmap before the pixmap
        // is returned.
        QPainter painter(&image);
        PreparePaint();
        DrawCell(painter, m_idCurrentCell.row, m_idCurrentCell.col, QRect(QPoint(0, 0), rect.size()), false);
    }
    if (hotSpot)
        *hotSpot = rect.size();
    return image;
}
