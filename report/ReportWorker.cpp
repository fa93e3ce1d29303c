/*
 * Runs a report on a worker thread: requests the page list, stores the pages while holding the
 * turn on the table, then prints them or passes them to a preview. Window and dialog work is sent
 * to the interface thread and waited for, so the lambdas may capture locals by reference. Once the
 * turn is taken, each way out of runReport must either give it back or hand it to the preview.
 */
#include "report/ReportWorker.h"

#include "data/CDataGateway.h"
#include "data/CGetData.h"
#include "data/RequestPath.h"
#include "platform/InterfaceThread.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/WorkerThreads.h"
#include "report/CPreviewCanvas.h"
#include "report/CPrintProgress.h"
#include "report/CTicketPrinter.h"
#include "report/ReportStoreTurn.h"
#include "report/core/CReportBand.h"
#include "report/core/PageListPages.h"
#include "report/core/ReportPageStore.h"
#include "res/Strings.h"
#include "foundation/NumberText.h"
#include "foundation/StartupText.h"
#include "foundation/WindowMessages.h"

#include <QPointer>
#include <QWidget>

namespace {

enum PrintType {
    PRINT_PRINTER = 0,
    PRINT_TICKET = 1,
};

platform::WorkerThreads &workers()
{
    static platform::WorkerThreads threads;
    return threads;
}

struct WorkerContext {
    CSendData request;
    int mode = REPORT_PRINT;
    QPointer<QWidget> window; // read on the interface thread only
    QString connectionString;
};

void previewFailed(const WorkerContext &context)
{
    if (context.mode != REPORT_PREVIEW)
        return;
    // The window pointer is read inside the call; a canvas that has gone yields null and nothing
    // is done.
    platform::CallOnInterfaceThread([&] {
        if (auto *canvas = qobject_cast<CPreviewCanvas *>(context.window.data()))
            canvas->GenerationFailed();
    });
}

// The dialog uses the store by reference, so the store must outlive this call; the caller resets
// it only afterwards.
void printOnPrinter(const WorkerContext &context, ReportPageStore &store, int pageCount)
{
    platform::CallOnInterfaceThread([&] {
        CPrintProgress progress(store, context.window.data());
        progress.SetPageCount(pageCount);
        platform::prompt().execDialog(&progress);
    });
}

// Hands the stored pages and the turn on the table to the preview; the turn comes back here when
// the preview has gone meanwhile.
void showInPreview(const WorkerContext &context, std::unique_ptr<ReportPageStore> store,
                   const PageListSettings &settings, int pageCount)
{
    // Set inside the call and read after it: it records whether the canvas took over the store and
    // with it the duty to give back the turn.
    bool handed = false;
    platform::CallOnInterfaceThread([&] {
        if (auto *canvas = qobject_cast<CPreviewCanvas *>(context.window.data())) {
            canvas->PagesStored(settings.pageWidth, settings.pageHeight, pageCount, std::move(store));
            handed = true;
            PostMessage(canvas->parentWidget(), WM_REFRESHPRINTWINDOW, 0, LPARAM(pageCount));
        }
    });
    if (!handed)
        ReportStoreTurn::Give();
}

void runReport(WorkerContext &context)
{
    CGetData reply;
    PageListSettings settings;
    std::vector<std::unique_ptr<CReportBand>> pages;
    if (!SendRequest(reply, context.request) || reply.Status != 1
        || !ReadPageList(reply.DataXml, &settings, &pages)) {
        previewFailed(context);
        return;
    }
    const int pageCount = int(pages.size());
    // Taken only after the reply has been read, so waiting for the server does not hold up other
    // runs.
    ReportStoreTurn::Take();
    auto store = std::make_unique<ReportPageStore>(context.connectionString);
    const bool stored = store->Store(pages);
    // The stored copy is used from here on, so the pages' memory is freed before a possibly long
    // print or preview.
    pages.clear();
    if (!stored) {
        ReportStoreTurn::Give();
        MainWindowMessageBox(QStringLiteral("报表页保存失败:%1").arg(store->LastError()),
                             QStringLiteral("提示"), platform::MB_OK);
        previewFailed(context);
        return;
    }
    // No Give on this path: showInPreview settles who returns the turn.
    if (context.mode == REPORT_PREVIEW) {
        showInPreview(context, std::move(store), settings, pageCount);
        return;
    }
    if (settings.printType == PRINT_PRINTER)
        printOnPrinter(context, *store, pageCount);
    else if (settings.printType == PRINT_TICKET)
        PrintTickets(*store, settings.printPort, settings.actionStr);
    // The store is destroyed before the turn passes on, so the next run does not start while this
    // one still has its store. A print type other than the two above prints nothing but still gets
    // here.
    store.reset();
    ReportStoreTurn::Give();
}

} // namespace

void StartReportWorker(const CSendData &request, int mode, QWidget *window)
{
    // Shared with the thread's lambda, since this function returns while the worker is still
    // running.
    auto context = std::make_shared<WorkerContext>();
    context->request = request;
    context->mode = mode;
    context->window = window;
    // Read here on the calling thread; without a gateway the connection string stays empty.
    if (CDataGateway *gateway = RequestGateway())
        context->connectionString = gateway->UseConnection()->GetConnectionString();
    workers().Start([context] {
        runReport(*context);
        // Sent whatever the outcome, as runReport returns no result.
        SendStartupTextEx(0, res::IDS_REPORT_DONE);
    });
}

bool WaitForReportWorkers(int timeoutMs)
{
    return workers().Wait(timeoutMs);
}
