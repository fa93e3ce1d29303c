/*
 * Shows one page of a generated report at a time, or a status text while there is none.
 * PagesStored takes ownership of the page store and sets the page size, ShowPage then loads a page
 * from it, and paintEvent draws that page through the mapping computed from fit mode, window size
 * and scroll position. Page sizes are kept in millimetres, while drawing coordinates are
 * hundredths of a millimetre with y negative down the page.
 */
#include "report/CPreviewCanvas.h"

#include "data/CSerialFont.h"
#include "report/PaintCell.h"
#include "report/ReportFonts.h"
#include "report/ReportStoreTurn.h"
#include "report/ReportWorker.h"
#include "report/core/CReportBand.h"
#include "report/core/ReportPageStore.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr double kInchesPerMm = 0.03937007874015748;
constexpr int kLineStep = 15;
constexpr int kTopMargin = 500; // the view starts 5 mm above the page
const QColor kGround(150, 150, 150);

} // namespace

const QString CPreviewCanvas::kWaitingText = QStringLiteral("正在请求数据,请稍候...");
const QString CPreviewCanvas::kFailedText = QStringLiteral("报表生成失败,没有可预览的页。");

CPreviewCanvas::CPreviewCanvas(QWidget *parent)
    : QAbstractScrollArea(parent), m_stateText(kWaitingText)
{
    setObjectName(QStringLiteral("254"));
    setFrameShape(QFrame::NoFrame);
    const int lines = QApplication::wheelScrollLines();
    // A standard wheel notch is 120 units: at 3 lines per notch one line takes 40. A system
    // setting of 0 lines gives 0, which turns wheel scrolling off in wheelEvent.
    m_wheelUnit = lines > 0 ? 120 / lines : 0;
    verticalScrollBar()->setSingleStep(kLineStep);
    horizontalScrollBar()->setSingleStep(kLineStep);
    updateScrollBars();
}

CPreviewCanvas::~CPreviewCanvas()
{
    // The order matters: the page goes before the store it was loaded from, and the turn is given
    // back only once the store is destroyed. A canvas that holds no store gives nothing back.
    m_page.reset();
    if (m_store) {
        m_store.reset();
        ReportStoreTurn::Give();
    }
}

void CPreviewCanvas::StartWorker()
{
    StartReportWorker(m_request, REPORT_PREVIEW, this);
}

void CPreviewCanvas::PagesStored(int pageWidth, int pageHeight, int pageCount,
                                 std::unique_ptr<ReportPageStore> store)
{
    // A size that is not positive keeps the previous one, as ViewSize and Mapping divide by these
    // values.
    if (pageWidth > 0)
        m_nPageWidth = pageWidth;
    if (pageHeight > 0)
        m_nPageHeight = pageHeight;
    m_nPageCount = pageCount;
    m_store = std::move(store);
    // From here on paintEvent no longer draws the status text; a page appears once ShowPage has
    // loaded it.
    m_bReady = true;
    m_stateText.clear();
    updateScrollBars();
}

void CPreviewCanvas::GenerationFailed()
{
    m_stateText = kFailedText;
    viewport()->update();
}

void CPreviewCanvas::ShowPage(int n)
{
    // n is not checked here; paintEvent draws a page only if n lies in 1 to m_nPageCount and the
    // load gave one.
    m_nCurPage = n;
    m_page.reset();
    if (m_store)
        m_page = m_store->Load(n);
    viewport()->update();
}

void CPreviewCanvas::SetFitMode(int mode)
{
    m_nFitMode = mode;
    updateScrollBars();
    viewport()->update();
}

// In the fit modes one side equals the window's and the other follows the page's proportions,
// enlarged by a fifth as scrolling room. Otherwise it is the physical size: 210 x 297 mm at 96 dpi
// gives 793 x 1122 pixels.
QSize CPreviewCanvas::ViewSize() const
{
    const int clientWidth = viewport()->width();
    const int clientHeight = viewport()->height();
    switch (m_nFitMode) {
    case FIT_WIDTH:
        return {clientWidth, int(clientWidth / m_nPageWidth * m_nPageHeight * 1.2)};
    case FIT_HEIGHT:
        return {int(clientHeight / m_nPageHeight * m_nPageWidth * 1.2), clientHeight};
    default:
        return {int(m_nPageWidth * logicalDpiX() * kInchesPerMm),
                int(m_nPageHeight * logicalDpiY() * kInchesPerMm)};
    }
}

PageMapping CPreviewCanvas::Mapping() const
{
    PageMapping mapping;
    switch (m_nFitMode) {
    case FIT_WIDTH:
        // Pixels per hundredth of a millimetre: a 1045 pixel wide viewport and a 210 mm page give
        // 1050 / 21000 = 0.05.
        mapping.sx = mapping.sy = (viewport()->width() + 5) / (m_nPageWidth * 100.0);
        break;
    case FIT_HEIGHT:
        mapping.sx = mapping.sy = (viewport()->height() + 5) / (m_nPageHeight * 100.0);
        break;
    default:
        mapping = PageMapping::PhysicalSize(logicalDpiX(), logicalDpiY());
        break;
    }
    const int clientWidth = viewport()->width();
    const int viewWidth = ViewSize().width();
    // A view narrower than the window is centred, so 793 in 1000 starts at 103.5; a wider one is
    // shifted by the scroll bar.
    const double x = viewWidth < clientWidth ? (clientWidth - viewWidth) / 2.0
                                             : -horizontalScrollBar()->value();
    mapping.origin = QPointF(x, kTopMargin * mapping.sy - verticalScrollBar()->value());
    return mapping;
}

void CPreviewCanvas::updateScrollBars()
{
    const QSize view = ViewSize();
    const QSize client = viewport()->size();
    QScrollBar *vertical = verticalScrollBar();
    vertical->setPageStep(client.height());
    // The extra half inch and 20 pixels leave room for the margin above the page. At 96 dpi a view
    // of 1122 in a 700 pixel window scrolls 1122 + 48 + 20 - 700 = 490.
    vertical->setRange(0, std::max(0, view.height() + logicalDpiY() / 2 + 20 - client.height()));
    // Going back to the start means that every resize or change of fit mode shows the top of the
    // page again.
    vertical->setValue(0);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setPageStep(client.width());
    horizontal->setRange(0, std::max(0, logicalDpiX() + view.width() - client.width()));
    horizontal->setValue(0);
}

void CPreviewCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CPreviewCanvas::scrollContentsBy(int, int)
{
    // Repaints everything instead of shifting pixels, since Mapping reads the scroll position at
    // each paint.
    viewport()->update();
}

// The wheel scrolls one line per wheel unit of accumulated turn.
void CPreviewCanvas::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (m_wheelUnit <= 0)
        return;
    // The remainder is kept for the next event, so fine-grained wheels add up: with a unit of 40,
    // a turn of 50 scrolls one line and leaves 10.
    m_wheelDelta += event->angleDelta().y();
    for (; m_wheelDelta >= m_wheelUnit; m_wheelDelta -= m_wheelUnit)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    for (; m_wheelDelta <= -m_wheelUnit; m_wheelDelta += m_wheelUnit)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void CPreviewCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kGround);
    const PageMapping mapping = Mapping();
    const RECT paper = {0, 0, m_nPageWidth * 100, -m_nPageHeight * 100};
    const QRectF page = mapping.mapRect(paper);
    // The shadow is the page rectangle moved 5 mm right and down; the white page painted over it
    // leaves just the right and bottom strips.
    painter.fillRect(page.translated(kTopMargin * mapping.sx, kTopMargin * mapping.sy), Qt::black);
    painter.fillRect(page, Qt::white);
    if (m_bReady) {
        if (m_page && m_nCurPage >= 1 && m_nCurPage <= m_nPageCount)
            m_pagePainter.PaintPage(painter, mapping, *m_page);
        // Once ready, a page that is missing or out of range shows as blank paper.
        return;
    }
    CSerialFont font(QStringLiteral("宋体"));
    font.SetHeight(-500);
    // Scaled by the page mapping, so the text grows and shrinks with the paper.
    painter.setFont(ReportCellFont(font, mapping.sy));
    painter.setPen(Qt::black);
    painter.drawText(page, Qt::AlignCenter | Qt::TextSingleLine, m_stateText);
}
