#pragma once
// The print preview of one report (template 253 "打印预览"). Until the preview with its page
// canvas takes its place, this stand-in asks for the report's pages when it runs and shows their
// count and the texts of the first page.
#include "data/CSendData.h"

#include <QDialog>

class QLabel;
class QListWidget;

class CPrintPreviewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPrintPreviewDlg(QWidget *parent = nullptr);

    // The REQ_BUILD_REPORT request to preview, copied before DoModal.
    void SetRequest(const CSendData &request) { m_request = request; }
    const CSendData &Request() const { return m_request; }
    // The page count shown; -1 before the report was asked for.
    int PageCount() const { return m_pageCount; }
    // The page-list document of the last run.
    const QString &PageList() const { return m_pageList; }

    // Asks for the pages, then runs the dialog modally through the prompt seam.
    int DoModal();

private:
    CSendData m_request;
    QLabel *m_text;
    QListWidget *m_firstPage;
    QString m_pageList;
    int m_pageCount = -1;
};
