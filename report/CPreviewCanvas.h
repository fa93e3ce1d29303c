#pragma once
// The page canvas of the print preview (template 254): starts the report worker in preview mode,
// waits with "正在请求数据,请稍候..." until the pages are stored, then paints the current page on a
// grey ground at the fit mode's scale, with scroll bars and the mouse wheel. It holds the turn on
// the table Report from the worker's hand-over until it goes.
#include "data/CSendData.h"
#include "report/PaintCell.h"

#include <QAbstractScrollArea>

#include <memory>

class CReportBand;
class ReportPageStore;

enum PreviewFitMode {
    FIT_PHYSICAL = 0,
    FIT_WIDTH = 1,
    FIT_HEIGHT = 2,
};

class CPreviewCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CPreviewCanvas(QWidget *parent = nullptr);
    ~CPreviewCanvas() override;

    void SetRequest(const CSendData &request) { m_request = request; }
    const CSendData &Request() const { return m_request; }
    // Starts the report worker in preview mode for the request.
    void StartWorker();

    // The worker's hand-over: paper size (mm), page count and the store with the pages.
    void PagesStored(int pageWidth, int pageHeight, int pageCount,
                     std::unique_ptr<ReportPageStore> store);
    // The worker could not generate the pages: the waiting text gives way to a failure text.
    void GenerationFailed();

    // Loads page n from the store (none when no row holds it) and repaints.
    void ShowPage(int n);
    void SetFitMode(int mode);

    bool IsReady() const { return m_bReady; }
    int PageCount() const { return m_nPageCount; }
    int CurrentPage() const { return m_nCurPage; }
    int PaperWidth() const { return m_nPageWidth; }
    int PaperHeight() const { return m_nPageHeight; }
    // The paper height after the report height was set (mm).
    void SetPaperHeight(int heightMm) { m_nPageHeight = heightMm; }
    int FitMode() const { return m_nFitMode; }
    // The text shown in place of the page's cells: waiting or failure; empty once ready.
    QString StateText() const { return m_stateText; }
    const CReportBand *LoadedPage() const { return m_page.get(); }
    ReportPageStore *Store() const { return m_store.get(); }
    // Where the page lands in the viewport for the fit mode and scroll offsets.
    PageMapping Mapping() const;
    // The page's size on screen for the fit mode, in pixels.
    QSize ViewSize() const;

    static const QString kWaitingText;
    static const QString kFailedText;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();

    CSendData m_request;
    std::unique_ptr<ReportPageStore> m_store;
    std::unique_ptr<CReportBand> m_page;
    ReportPagePainter m_pagePainter; // keeps fonts and measured texts from paint to paint
    int m_nCurPage = 1;
    int m_nPageCount = 1;
    int m_nFitMode = FIT_PHYSICAL;
    int m_nPageWidth = 210;
    int m_nPageHeight = 290;
    bool m_bReady = false;
    QString m_stateText;
    int m_wheelUnit = 120;
    int m_wheelDelta = 0;
};
