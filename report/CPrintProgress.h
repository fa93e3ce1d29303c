#pragma once
// The print progress dialog (template 437 "打印进度"): once shown it asks for a printer and a page
// range with the print dialog, then prints the stored pages of that range at their physical size,
// one page per turn of the event loop, so that "暂停" and "取消" act between pages and the bar
// advances.
#include "report/PaintCell.h"

#include <QDialog>
#include <QList>

#include <memory>

class QLabel;
class QPainter;
class QPrinter;
class QProgressBar;
class QPushButton;
class ReportPageStore;

class CPrintProgress : public QDialog {
    Q_OBJECT
public:
    // The pages come from store, which must outlive the dialog.
    CPrintProgress(ReportPageStore &store, QWidget *owner);
    ~CPrintProgress() override;

    void SetPageCount(int count) { m_nPageCount = count; }
    // The text of 1046: the progress or the failure of the job.
    QString MessageText() const;
    // The page numbers printed so far, in order.
    const QList<int> &PrintedPages() const { return m_printed; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void startJob();
    void printNext();
    void endJob();
    void togglePause();
    void fail(const QString &text);

    ReportPageStore &m_store;
    int m_nPageCount = 0;
    int m_nState = 1; // 1 printing, 0 paused, 2 cancelled
    bool m_started = false;
    int m_next = 0;
    int m_last = 0;
    QList<int> m_printed;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    ReportPagePainter m_pagePainter; // keeps fonts and measured texts from page to page
    QPushButton *m_pause;
    QPushButton *m_cancel;
    QProgressBar *m_bar;
    QLabel *m_text;
};
