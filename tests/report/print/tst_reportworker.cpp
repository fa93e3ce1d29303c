// The report worker on the real data service of a stand-alone program: pages stored in the table
// Report, the preview that waits for them and shows them, and printing to PDF through the print
// dialog's road.
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "report/CPreviewCanvas.h"
#include "report/CPrintPreviewDlg.h"
#include "report/CPrintProgress.h"
#include "report/ReportStoreTurn.h"
#include "report/ReportWorker.h"
#include "report/core/CReportBand.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/report/print/PrintToPdf.h"
#include "tests/report/print/ReportRun.h"

#include <QAction>
#include <QInputDialog>
#include <QTest>

using namespace reportrun;

namespace {

// Opens a connection of its own on each call, so the count comes from the table Report itself and
// not from anything the dialog holds. A connection or query that fails gives -1, which no expected
// count can equal; 0 means the table was read and is empty.
int storedRows()
{
    // The recordset uses this connection, so db is declared first and thereby destroyed last.
    CDbConnection db;
    CADORecordset rs(&db);
    if (!db.Open(kConnection) || !rs.OpenQuery(QStringLiteral("select * from Report")))
        return -1;
    return rs.GetRecordCount();
}

} // namespace

// The tests share one program folder, one database and one prompt. A test sets cannedPageList()
// and queues its dialog answers before it starts a run, because the worker's request is answered
// from that list and each dialog shown needs its handler waiting. What a run leaves in the table
// Report and in prompt->boxes is not reset by cleanup().
class TestReportWorker : public QObject {
    Q_OBJECT
    Program program;
    // Made in initTestCase() once the program has started; cleanup() and the tests use it without
    // a null check.
    std::unique_ptr<ScriptedPrompt> prompt;

    // Runs the preview of the canned page list; check sees the dialog once its pages are shown.
    void preview(const std::function<void(CPrintPreviewDlg &)> &check)
    {
        CPrintPreviewDlg dialog;
        dialog.SetRequest(program.request());
        // Queued before DoModal(), which ends in this handler instead of a user's input. The
        // captures by reference hold because DoModal() returns before dialog and check go out of
        // scope.
        prompt->dialogs.enqueue([&](QObject *shown) {
            auto *d = static_cast<CPrintPreviewDlg *>(shown);
            d->show();
            // The wait ends when the canvas is ready or when its text no longer starts with "正在",
            // so a failed run reaches check too. After 20 seconds without either, check is not
            // called and the caller's variables keep their starting values.
            if (QTest::qWaitFor([d] { return d->Canvas()->IsReady() || !d->Canvas()->StateText().startsWith(u"正在"); }, 20000)) {
                QCoreApplication::sendPostedEvents(d); // the worker's page count
                check(*d);
            }
            return 0;
        });
        dialog.DoModal();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(program.start());
        prompt = std::make_unique<ScriptedPrompt>();
    }

    // Every dialog and box of a run is shown on the interface thread.
    void cleanup()
    {
        // Runs after every test and every data row. The workers must end before the queue is
        // emptied, and the queue must be emptied because an unused handler refers to locals of the
        // finished test: printTypeTwoPrintsNothing() leaves one behind whenever it passes.
        QVERIFY(WaitForReportWorkers(30000));
        prompt->dialogs.clear();
        QCOMPARE(prompt->offInterfaceThread, 0);
    }

    // Every page of the list becomes one row; a list without PAGE1 stores none and the preview
    // gets a count of 0 and shows a white page.
    void previewStoresPages_data()
    {
        QTest::addColumn<QString>("pageList");
        QTest::addColumn<int>("count");
        QTest::newRow("three pages") << PageList(3) << 3;
        QTest::newRow("no PAGE1") << PageList(0) << 0;
        QString skipped = PageList(2);
        // The pattern ends in ">" so that it fits an opening and a closing tag alike. PAGE2 is
        // still in the list, yet the expected count is 0: pages are taken from PAGE1 on.
        skipped.replace(QStringLiteral("PAGE1>"), QStringLiteral("PAGE7>"));
        QTest::newRow("PAGE2 without PAGE1") << skipped << 0;
    }
    void previewStoresPages()
    {
        QFETCH(QString, pageList);
        QFETCH(int, count);
        cannedPageList() = pageList;
        // Starting at -1 makes the rows that expect 0 fail when check was never called.
        int shownCount = -1;
        int rows = -1;
        bool cells = false;
        preview([&](CPrintPreviewDlg &d) {
            shownCount = d.PageCount();
            rows = storedRows();
            cells = d.Canvas()->LoadedPage() != nullptr;
        });
        QCOMPARE(shownCount, count);
        QCOMPARE(rows, count);
        QCOMPARE(cells, count > 0);
    }

    // The waiting text stays until the worker's count arrives; while another run holds the table
    // Report this run waits for its turn.
    void previewWaitsForItsTurn()
    {
        cannedPageList() = PageList(2);
        // Taken before the dialog starts its run, so the worker cannot store its pages until the
        // handler gives the turn back.
        ReportStoreTurn::Take();
        CPrintPreviewDlg dialog;
        dialog.SetRequest(program.request());
        QString waiting;
        int count = -1;
        prompt->dialogs.enqueue([&](QObject *) {
            dialog.show();
            // Keeps handling events for 300 ms, which gives the run time to show pages too early
            // if it ignored the turn. The text has to be read before Give(), since afterwards the
            // pages may replace it.
            QTest::qWait(300);
            waiting = dialog.Canvas()->StateText();
            ReportStoreTurn::Give();
            if (!QTest::qWaitFor([&] { return dialog.Canvas()->IsReady(); }, 20000))
                return 0;
            QCoreApplication::sendPostedEvents(&dialog);
            count = dialog.PageCount();
            return 0;
        });
        dialog.DoModal();
        QCOMPARE(waiting, CPreviewCanvas::kWaitingText);
        QCOMPARE(count, 2);
    }

    void failedGenerationEndsTheWaiting()
    {
        // With an empty list answerBuildReport() replies status 0, and preview() gets past its
        // wait through the changed text.
        cannedPageList().clear();
        QString text;
        preview([&](CPrintPreviewDlg &d) { text = d.Canvas()->StateText(); });
        QCOMPARE(text, CPreviewCanvas::kFailedText);
    }

    void navigationButtons_data()
    {
        // First and previous need a page before the shown one, next and last a page after it, and
        // goto more than one page. Page 1 of 3 therefore gives 00111 and a single page 00000.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("enabled"); // first previous goto next last
        QTest::newRow("one page") << 1 << 1 << "00000";
        QTest::newRow("first of three") << 3 << 1 << "00111";
        QTest::newRow("middle") << 3 << 2 << "11111";
        QTest::newRow("last") << 3 << 3 << "11100";
    }
    void navigationButtons()
    {
        QFETCH(int, pages);
        QFETCH(int, page);
        QFETCH(QString, enabled);
        cannedPageList() = PageList(pages);
        QString states;
        QStringList texts;
        preview([&](CPrintPreviewDlg &d) {
            d.ShowPage(page);
            // The order of the ids must match the order of the digits in the column "enabled".
            for (int id : {ID_PREVIEW_FIRST, ID_PREVIEW_PREVIOUS, ID_PREVIEW_GOTO, ID_PREVIEW_NEXT, ID_PREVIEW_LAST})
                states += d.Command(id)->isEnabled() ? u'1' : u'0';
            if (const CReportBand *loaded = d.Canvas()->LoadedPage())
                for (const auto &cell : loaded->Cells)
                    texts << cell->Picture;
        });
        QCOMPARE(states, enabled);
        // PageList() leaves the page number and page count cells without text, so the first two
        // texts show that they were filled in by the run; page 2 of 3 gives 第2页, 共3页, 值2.
        QCOMPARE(texts, (QStringList{QStringLiteral("第%1页").arg(page), QStringLiteral("共%1页").arg(pages),
                                     QStringLiteral("值%1").arg(page)}));
    }

    // "转到" asks for a page number; "打印" prints the pages the preview holds.
    void goToAndPrintFromThePreview()
    {
        cannedPageList() = PageList(3);
        const QString pdf = program.home.file(QStringLiteral("preview.pdf"));
        int page = 0;
        printtopdf::PrintResult printed;
        preview([&](CPrintPreviewDlg &d) {
            // Queued while preview()'s own handler is still running, for the dialog that the next
            // command opens. The two print handlers follow only after goto has used this one, as
            // answers are taken in order.
            prompt->dialogs.enqueue([](QObject *shown) {
                auto *ask = qobject_cast<QInputDialog *>(shown);
                if (!ask)
                    return 0;
                ask->setIntValue(2);
                return int(QDialog::Accepted);
            });
            d.OnCommand(ID_PREVIEW_GOTO);
            page = d.Canvas()->LoadedPage() ? d.Canvas()->LoadedPage()->PageNo : -1;
            printtopdf::QueuePdfPrint(*prompt, pdf, &printed);
            d.OnCommand(ID_PREVIEW_PRINT);
        });
        QCOMPARE(page, 2);
        // Page 2 is on show, yet all three pages are printed.
        QCOMPARE(printed.pages, (QList<int>{1, 2, 3}));
        QCOMPARE(printtopdf::PdfPages(pdf), 3);
    }

    // Fit width maps the paper's width to the canvas's width plus 5 pixels.
    void fitWidth()
    {
        CPreviewCanvas canvas;
        canvas.resize(300, 300);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        // Adds what the frame and any scroll bar take from the width, so that the viewport itself
        // becomes 200 pixels wide. The canvas must be on screen first for its two widths to be the
        // real ones.
        canvas.resize(200 + canvas.width() - canvas.viewport()->width(), 300);
        canvas.SetFitMode(FIT_WIDTH);
        QCOMPARE(canvas.viewport()->width(), 200);
        // The scale is in pixels per hundredth of a millimetre, hence the factor 100 on the paper
        // width; 200 + 5 gives 205.
        QCOMPARE(qRound(canvas.Mapping().sx * canvas.PaperWidth() * 100), 205);
    }

    void reportHeightNeedsTheDesignRight()
    {
        cannedPageList() = PageList(1);
        g_nMayDesign = 0;
        preview([&](CPrintPreviewDlg &d) { d.OnCommand(ID_REPORT_HEIGHT); });
        // Boxes of earlier tests may still be in the list, so only the last one is compared.
        QCOMPARE(prompt->boxes.last().text,
                 QStringLiteral("您不具有管理员权限，不能修改报表高度。只有管理员才可修改报表高度"));
    }

    void printTypeTwoPrintsNothing()
    {
        cannedPageList() = PageList(4, 2);
        bool asked = false;
        // Notes any dialog that appears. The four rows checked below show that the run did its
        // storing and stopped short of printing only.
        prompt->dialogs.enqueue([&](QObject *) { asked = true; return 0; });
        StartReportWorker(program.request(), REPORT_PRINT, nullptr);
        QVERIFY(WaitForReportWorkers(30000));
        QCOMPARE(storedRows(), 4);
        QVERIFY(!asked);
    }

    // The print dialog's road to a PDF file: all pages, or a range cut to the page count.
    void printsToPdf_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("printed");
        // A from of 0 makes QueuePdfPrint() leave the printer's range alone. In the next row the
        // end 9 is cut to page 5, which leaves 3, 4 and 5.
        QTest::newRow("all pages") << 0 << 0 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("3 to 9 of 5") << 3 << 9 << QList<int>{3, 4, 5};
    }
    void printsToPdf()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, printed);
        cannedPageList() = PageList(5, 0);
        // The name carries from, so the second row cannot read the PDF file of the first.
        const QString pdf = program.home.file(QStringLiteral("report-%1.pdf").arg(from));
        printtopdf::PrintResult result;
        printtopdf::QueuePdfPrint(*prompt, pdf, &result, from, to);
        StartReportWorker(program.request(), REPORT_PRINT, nullptr);
        QVERIFY(WaitForReportWorkers(60000));
        QCOMPARE(result.pages, printed);
        // The message names the last page printed, not how many were: for pages 3 to 5 it says 5,
        // while the file has 3 pages.
        QCOMPARE(result.message, QStringLiteral("已输出%1页").arg(printed.last()));
        QCOMPARE(printtopdf::PdfPages(pdf), printed.size());
        const QString text = printtopdf::PdfText(pdf);
        for (int n : printed)
            QVERIFY2(text.contains(QStringLiteral("第%1页").arg(n)) && text.contains(QStringLiteral("值%1").arg(n)),
                     qPrintable(text));
        // The total printed on a page stays that of the whole report, even when only a range is
        // printed.
        QVERIFY(text.contains(QStringLiteral("共5页")));
        if (printed.first() > 1)
            QVERIFY(!text.contains(QStringLiteral("第1页")));
    }

    void cancelledPrintDialogPrintsNothing()
    {
        cannedPageList() = PageList(2, 0);
        bool closed = false;
        // The progress dialog comes first and opens the print dialog from within exec(), so its
        // handler is queued ahead of the rejecting one. closed turns true only if exec() returned
        // and no page was printed; another kind of dialog, or none, leaves it false.
        prompt->dialogs.enqueue([&](QObject *shown) {
            auto *progress = qobject_cast<CPrintProgress *>(shown);
            const int result = progress ? progress->exec() : 0;
            closed = progress && progress->PrintedPages().isEmpty();
            return result;
        });
        prompt->dialogs.enqueue([](QObject *) { return int(QDialog::Rejected); });
        StartReportWorker(program.request(), REPORT_PRINT, nullptr);
        QVERIFY(WaitForReportWorkers(30000));
        QVERIFY(closed);
    }
};

// Supplies main() with a QApplication, which the dialogs need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReportWorker)
#include "tst_reportworker.moc"
