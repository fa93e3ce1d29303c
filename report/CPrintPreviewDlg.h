#pragma once
// The print preview of one report (template 253 "打印预览"): a toolbar (256) over the page canvas.
// It shows the stored pages one at a time, moves between them, fits the page to the width or the
// height, asks for a page to go to, and prints the pages it holds.
#include "data/CSendData.h"

#include <QDialog>

class CPreviewCanvas;
class QAction;
class QToolBar;

enum PreviewCommand {
    ID_PREVIEW_FIRST = 33002,
    ID_PREVIEW_PREVIOUS = 33003,
    ID_PREVIEW_GOTO = 33004,
    ID_PREVIEW_NEXT = 33005,
    ID_PREVIEW_LAST = 33006,
    ID_PREVIEW_EXIT = 33007,
    ID_PREVIEW_PRINT = 33008,
    ID_FIT_WIDTH = 32846,
    ID_FIT_HEIGHT = 32847,
    ID_FIT_PAGE = 32848,
    ID_REPORT_HEIGHT = 32951,
};

class CPrintPreviewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPrintPreviewDlg(QWidget *parent = nullptr);

    // The REQ_BUILD_REPORT request to preview, copied before DoModal.
    void SetRequest(const CSendData &request);
    const CSendData &Request() const;
    CPreviewCanvas *Canvas() const { return m_canvas; }
    // The page count the worker reported; 1 until then.
    int PageCount() const { return m_nPageCount; }
    int CurrentPage() const { return m_nCurPage; }
    QAction *Command(int id) const;

    // Starts the worker, then runs the dialog modally through the prompt seam.
    int DoModal();
    // Shows page n and sets the navigation buttons for it.
    void ShowPage(int n);
    void OnCommand(int id);

protected:
    bool event(QEvent *event) override;

private:
    void addCommand(int id, const QString &text, const QString &tip);
    void setNavigation(bool first, bool previous, bool next, bool last);
    void goToPage();
    void printHeldPages();
    void setReportHeight();

    QToolBar *m_toolBar;
    CPreviewCanvas *m_canvas;
    int m_nCurPage = 1;
    int m_nPageCount = 1;
};
