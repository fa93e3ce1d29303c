#pragma once
// Answers the printing road with a PDF file: the print progress dialog runs for real, and its
// print dialog is answered with the file as printer and, when from > 0, the page range from-to.
#include "report/CPrintProgress.h"
#include "tests/common/ScriptedPrompt.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

namespace printtopdf {

struct PrintResult {
    QList<int> pages;  // the pages the progress dialog printed
    QString message;   // its text 1046 at the end
};

inline void QueuePdfPrint(ScriptedPrompt &prompt, const QString &pdf, PrintResult *result,
                          int from = 0, int to = 0)
{
    prompt.dialogs.enqueue([result](QObject *shown) {
        auto *progress = qobject_cast<CPrintProgress *>(shown);
        if (!progress)
            return 0;
        const int answer = progress->exec();
        result->pages = progress->PrintedPages();
        result->message = progress->MessageText();
        return answer;
    });
    prompt.dialogs.enqueue([pdf, from, to](QObject *shown) {
        auto *dialog = qobject_cast<QPrintDialog *>(shown);
        if (!dialog)
            return 0;
        QPrinter *printer = dialog->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        if (from > 0) {
            printer->setPrintRange(QPrinter::PageRange);
            printer->setFromTo(from, to);
        }
        return int(QDialog::Accepted);
    });
}

// The output of a poppler tool (pdftotext, pdfinfo) on the file.
inline QString PdfTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfText(const QString &pdf)
{
    return PdfTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

inline int PdfPages(const QString &pdf)
{
    const QString info = PdfTool(QStringLiteral("pdfinfo"), {pdf});
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
}

} // namespace printtopdf
