/*
 * Prints stored pages as a chain of zero-delay timers inside a modal dialog. The first showEvent
 * posts WM_PRINTPROGRESS, startJob asks for printer and range, and each printNext handles one page
 * number and schedules the next until endJob accepts. m_nState gates the chain: a pause lets it
 * lapse, resuming starts it again and cancelling ends it. The painter draws on the printer, so it
 * is ended or dropped before the printer is released. SetPageCount has to be called before the
 * dialog is shown.
 */
#include "report/CPrintProgress.h"

#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "report/PaintCell.h"
#include "report/core/CReportBand.h"
#include "report/core/ReportPageStore.h"
#include "foundation/WindowMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CPrintProgress::CPrintProgress(ReportPageStore &store, QWidget *owner)
    : QDialog(owner), m_store(store), m_pause(new QPushButton(QStringLiteral("暂停"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)), m_bar(new QProgressBar(this)),
      m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("437"));
    m_text->setTextFormat(Qt::PlainText);
    setWindowTitle(QStringLiteral("打印进度"));
    m_pause->setObjectName(QStringLiteral("1"));
    m_cancel->setObjectName(QStringLiteral("2"));
    m_bar->setObjectName(QStringLiteral("1075"));
    m_text->setObjectName(QStringLiteral("1046"));
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pause);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_pause, &QPushButton::clicked, this, &CPrintProgress::togglePause);
    connect(m_cancel, &QPushButton::clicked, this, &CPrintProgress::reject);
    resize(320, 120);
}

CPrintProgress::~CPrintProgress()
{
    // An active painter must be ended while its printer still exists.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

QString CPrintProgress::MessageText() const
{
    return m_text->text();
}

void CPrintProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag keeps a second show from starting another job. The message is posted, not handled
    // at once, so that showing the dialog finishes before the print dialog opens.
    if (!m_started) {
        m_started = true;
        PostMessage(this, WM_PRINTPROGRESS);
    }
}

bool CPrintProgress::event(QEvent *event)
{
    if (platform::WindowMessage *message = platform::asWindowMessage(event)) {
        if (message->message() == WM_PRINTPROGRESS) {
            startJob();
            return true;
        }
    }
    return QDialog::event(event);
}

void CPrintProgress::fail(const QString &text)
{
    // The dialog stays open with this text until the user closes it. A caller that has a painter
    // drops it first, because it draws on the printer released here.
    m_text->setText(text);
    m_printer.reset();
}

void CPrintProgress::startJob()
{
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPageOrientation(QPageLayout::Portrait);
    m_printer->setFullPage(false);
    m_printer->setDocName(QStringLiteral("报表打印"));
    // The print dialog needs a range of at least 1 to 1, even when the page count is 0.
    const int count = std::max(m_nPageCount, 1);
    {
        QPrintDialog dialog(m_printer.get(), this);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(1, count);
        dialog.setFromTo(1, count);
        if (platform::prompt().execDialog(&dialog) != QDialog::Accepted) {
            // Nothing has been started yet, so the base class's reject is enough and there is no
            // painter to end.
            QDialog::reject();
            return;
        }
    }
    if (!m_printer->isValid()) {
        fail(QStringLiteral("打印机初始化失败!"));
        return;
    }
    int from = 1;
    int to = count;
    // A first page of 0 means that no range was given; then the whole count is kept.
    if (m_printer->printRange() == QPrinter::PageRange && m_printer->fromPage() > 0) {
        from = m_printer->fromPage();
        to = m_printer->toPage();
    }
    m_next = from;
    // Capped by the real count, not by the raised one. Pages 2 to 4 of 5 give m_next 2, m_last 4
    // and a bar of 3 steps; a count of 0 gives m_next 1 and m_last 0, so printNext ends the job at
    // once.
    m_last = std::min(to, m_nPageCount);
    m_bar->setRange(0, std::max(0, m_last - m_next + 1));
    // The painter starts the document on the first page that has a row; a range without stored
    // pages prints nothing.
    m_painter = std::make_unique<QPainter>();
    QTimer::singleShot(0, this, &CPrintProgress::printNext);
}

void CPrintProgress::printNext()
{
    // A timer that was already pending when the user paused or cancelled ends here without
    // printing.
    if (m_nState != 1 || !m_painter)
        return;
    if (m_next > m_last) {
        endJob();
        return;
    }
    // The number moves on before the page is loaded, so a page without a row is skipped and not
    // tried again.
    const int number = m_next++;
    if (std::unique_ptr<CReportBand> page = m_store.Load(number)) {
        // The first stored page opens the document and only later ones call newPage, so no blank
        // sheet comes before or after the pages.
        if (!m_painter->isActive()) {
            if (!m_painter->begin(m_printer.get())) {
                // The painter goes before fail() releases the printer under it.
                m_painter.reset();
                fail(QStringLiteral("连接到打印机失败!"));
                return;
            }
        } else if (!m_printer->newPage()) {
            m_painter->end();
            m_painter.reset();
            fail(QStringLiteral("打印第%1页失败!").arg(number));
            return;
        }
        // The printer's resolution serves for both axes, which gives the page its physical size on
        // paper.
        const double dpi = m_printer->resolution();
        m_pagePainter.PaintPage(*m_painter, PageMapping::PhysicalSize(dpi, dpi), *page);
        m_printed.append(number);
        m_text->setText(QStringLiteral("已输出%1页").arg(number));
    }
    // Counts page numbers of the range, including those without a stored page, so the bar still
    // reaches its end.
    m_bar->setValue(m_bar->value() + 1);
    QTimer::singleShot(0, this, &CPrintProgress::printNext);
}

void CPrintProgress::endJob()
{
    // The painter is active only if at least one page was printed; ending it completes the
    // document.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    accept();
}

void CPrintProgress::togglePause()
{
    // Cancelling is final, so a cancelled job cannot be resumed.
    if (m_nState == 2)
        return;
    m_nState = m_nState == 1 ? 0 : 1;
    m_pause->setText(m_nState == 1 ? QStringLiteral("暂停") : QStringLiteral("继续"));
    // The paused printNext returned without scheduling a successor, so resuming has to start the
    // chain again.
    if (m_nState == 1)
        QTimer::singleShot(0, this, &CPrintProgress::printNext);
}

// "取消" and the close box stop the job between pages; the pages already output stay printed.
void CPrintProgress::reject()
{
    // Set first, so that a printNext still waiting in the event loop does nothing.
    m_nState = 2;
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    QDialog::reject();
}
