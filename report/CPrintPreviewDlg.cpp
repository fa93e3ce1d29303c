#include "report/CPrintPreviewDlg.h"

#include "platform/Prompt.h"
#include "report/ReportWorker.h"
#include "report/core/PageListDocument.h"
#include "res/Strings.h"
#include "foundation/StartupText.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CPrintPreviewDlg::CPrintPreviewDlg(QWidget *parent)
    : QDialog(parent), m_text(new QLabel(QStringLiteral("正在请求数据,请稍候..."), this)),
      m_firstPage(new QListWidget(this))
{
    setObjectName(QStringLiteral("253"));
    setWindowTitle(QStringLiteral("打印预览"));
    m_text->setObjectName(QStringLiteral("1000"));
    m_text->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    m_firstPage->setObjectName(QStringLiteral("1001"));
    layout->addWidget(m_firstPage, 1);
    resize(420, 300);
}

int CPrintPreviewDlg::DoModal()
{
    m_pageCount = RequestReportPages(m_request, &m_pageList);
    SendStartupTextEx(0, res::IDS_REPORT_DONE);
    m_text->setText(QStringLiteral("共%1页").arg(m_pageCount));
    m_firstPage->clear();
    m_firstPage->addItems(PageListTexts(m_pageList, 1));
    return platform::prompt().execDialog(this);
}
