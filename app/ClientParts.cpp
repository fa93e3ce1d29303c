/*
 * Connects the main frame and the lower-level parts to the concrete windows of the client.
 * InstallClientParts fills tables of functions and hands them over; the frame, the panels, the
 * grid and the node buttons later call through them, without including the window classes
 * themselves. It therefore has to run before any of these features is used. Most entries build a
 * modal dialog on the stack and return when it closes, while the views, the debug window and the
 * reminders are handed back to the caller.
 */
#include "app/ClientParts.h"

#include "app/ChangedRights.h"
#include "admin/CBackupDlg.h"
#include "shell/StartupConnection.h"
#include "admin/CPassWordModify.h"
#include "admin/CPowerManage.h"
#include "admin/CDownLoadSQL.h"
#include "admin/CServerSet.h"
#include "admin/CSqlWindow.h"
#include "admin/CSystemParSet.h"
#include "admin/NewSystemDatabase.h"
#include "data/CDataGateway.h"
#include "designer/CDebugDlg.h"
#include "designer/WindowDesigners.h"
#include "navigation/CLumoView.h"
#include "navigation/CNavigateSet.h"
#include "navigation/ViewBackground.h"
#include "navigation/CStaticBtn.h"
#include "navigation/ModuleNodeOpener.h"
#include "navigation/WindowDesignerOpener.h"
#include "foundation/Session.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "panel/ModelConversion.h"
#include "panel/ReportHandOff.h"
#include "report/CPrintPreviewDlg.h"
#include "report/ExcelExchange.h"
#include "report/ReportDesigners.h"
#include "grid/CGridCtrl.h"
#include "report/ReportWorker.h"
#include "report/core/BuildReportRequest.h"
#include "reminders/CAutoTransaction.h"
#include "reminders/CAutoTransactionSet.h"
#include "reminders/CSMSDialog.h"
#include "reminders/ReminderWindows.h"
#include "reminders/core/ReminderClock.h"
#include "foundation/Session.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "shell/FrameParts.h"

#include <QPointer>

namespace {

// A module that opens as a pop-up: the data window over the module, modal over the sender.
void runModulePopup(QWidget *parent, const SheetRecord &module)
{
    // The dialog lives on the stack, so the panel reference is valid just for this call. Its
    // fields are set before DoModal, which does not return until the window closes.
    CMyLog dialog(parent);
    PanelEngine &panel = dialog.Panel();
    panel.ModelId = module.moduleId;
    panel.Caption = module.moduleName;
    panel.OpenReadOnly = module.readOnly;
    panel.OpenNoAdd = module.noAdd;
    panel.OpenNoDelete = module.noDelete;
    // TakeChangedRights looks for this mark and a ModelId of at least 1, so a pop-up that is still
    // open also gets new rights after a renewed login.
    panel.OpenedAsModule = true;
    panel.OpenParams = module.parameter;
    dialog.DoModal();
}

QWidget *createSheetView(CMainFrame *frame)
{
    // The sheet view reads the frame's record of its current tab.
    QPointer<CMainFrame> owner(frame);
    // The source is a stored callback that can be called long after this function returned, so it
    // holds the frame through a QPointer. Once the frame is destroyed the pointer reads as null
    // and the callback returns false without touching the record.
    CSheetFormView::SetCurrentTabRecordSource([owner](SheetRecord *record) {
        if (!owner)
            return false;
        *record = owner->CurrentSheet();
        return true;
    });
    // Made without a parent, so the caller has to take it over.
    return new CSheetFormView;
}

} // namespace

void InstallClientParts()
{
    FrameParts parts;
    parts.createNavigationView = [](CMainFrame *frame) -> QWidget * { return new CLumoView(frame); };
    parts.createSheetView = createSheetView;
    parts.initialUpdate = [](QWidget *view) {
        auto *navigation = qobject_cast<CLumoView *>(view);
        // False when the view is of another class, as well as when its own start-up fails.
        return navigation && navigation->OnInitialUpdate();
    };
    parts.toggleView = [](QWidget *view) {
        if (auto *navigation = qobject_cast<CLumoView *>(view))
            navigation->ToggleView();
    };
    parts.viewBackground = [](CMainFrame *frame) {
        // Nothing is redrawn when the background was not replaced.
        if (!ReplaceViewBackground(frame))
            return;
        CSplitterTabWnd *tabs = frame->TabbedClient();
        auto *navigation = tabs ? qobject_cast<CLumoView *>(tabs->NavigationView()) : nullptr;
        // Reloaded at once only while the navigation view is the one in front, not behind an
        // active sheet view.
        if (navigation && !tabs->IsSheetViewActive())
            navigation->ReloadBackground();
    };
    parts.panelDesign = [](CMainFrame *frame) {
        CSplitterTabWnd *tabs = frame->TabbedClient();
        // Without a tabbed client the list still opens, but with no navigation view to work on.
        CNavigateSet list(frame->DataGateway().Shared(), tabs ? tabs->NavigationView() : nullptr, frame);
        list.DoModal();
    };
    parts.connectionSettings = [](CMainFrame *frame) {
        CServerSet dialog(frame);
        // The dialog does no probing of its own: it calls this function, which passes on the
        // frame's waiter for the time until the server answers.
        dialog.SetProbe([frame](const QStringList &hosts, int port) {
            return ProbeServer(hosts, port, frame->DataGateway().Waiter());
        });
        dialog.DoModal();
    };
    parts.backupRestore = [](CMainFrame *frame) {
        // Besides the shared data access, the dialog gets two callbacks, one to reconnect the
        // database and one to reload the frame's automatic transactions, so it needs no knowledge
        // of the frame.
        CBackupDlg dialog(frame->DataGateway().Shared(),
                          [frame] { return ReconnectDatabase(frame, frame->DataGateway()); },
                          [frame] { frame->ReloadAutoTransactions(); });
        dialog.DoModal();
    };
    parts.createDebugWindow = [](CMainFrame *frame) -> DebugPane * {
        // Unlike the modal dialogs, this window is made with new and outlives the call.
        return new CDebugDlg(frame, frame->DataGateway().Shared());
    };
    parts.engineDownload = [](QObject *) {
        CDownLoadSQL dialog;
        dialog.DoModal();
    };
    parts.newSystemDatabase = [](CMainFrame *frame) {
        const QString current = frame->DataGateway().UseConnection()->GetConnectionString();
        RunNewSystemDatabase(current);
    };
    parts.systemSettings = [](CMainFrame *) {
        CSystemParSet dialog;
        dialog.DoModal();
    };
    parts.sqlWindow = [](CMainFrame *) {
        CSqlWindow dialog;
        dialog.DoModal();
    };
    parts.convertModel = [](CMainFrame *frame) { ConvertModelDesigns(frame); };
    parts.configureDataService = InstallReportHandlers;
    parts.createReminders = [](CMainFrame *frame) -> std::unique_ptr<ReminderManager> {
        // Static, because the manager made here goes on living after this function returns and may
        // keep using the clock.
        static SystemReminderClock clock;
        return std::make_unique<ReminderWindows>(frame, frame->DataGateway().Shared(), clock,
                                                 g_nNetSign == 1);
    };
    parts.transactionDesign = [](CMainFrame *frame) {
        CAutoTransaction dialog(frame);
        dialog.DoModal();
    };
    parts.rightsManager = [](CMainFrame *frame) {
        CPowerManage::Editors editors;
        // The rights manager reaches the transaction editor through this entry. The set of editors
        // is moved into the dialog, so it must be complete before the next line.
        editors.autoTransactions = EditDepartmentTransactions;
        CPowerManage dialog(std::move(editors), frame);
        dialog.DoModal();
    };
    parts.ownPassword = [](CMainFrame *frame) { ChangeOwnPassword(frame); };
    parts.smsCentre = [](CMainFrame *frame) {
        CSMSDialog dialog(frame);
        dialog.DoModal();
    };
    parts.rightsChanged = TakeChangedRights;
    // The table is moved away here, so an entry set after this line would not reach the frame.
    SetFrameParts(std::move(parts));

    ReportHandOff reports;
    // Printing is handed to a report worker, whereas the preview below is a modal window that is
    // given its request before it opens.
    reports.print = [](const CSendData &request, QWidget *window) {
        StartReportWorker(request, REPORT_PRINT, window);
    };
    reports.preview = [](const CSendData &request, QWidget *window) {
        CPrintPreviewDlg preview(window);
        preview.SetRequest(request);
        preview.DoModal();
    };
    SetReportHandOff(std::move(reports));

    CGridCtrl::SetExcelDialogRunner(RunExcelDialog);
    SetModulePopupRunner(runModulePopup);
    // 窗口设计 of a node button; after a save the tree's button shows the node's new type.
    SetWindowDesignerOpener([](const CStaticBtn &button) {
        // The opener gets the button's numbers by value, so the callbacks do not depend on the
        // button still being there when the design is saved.
        OpenDesignerFrame({button.ParentId, button.ParentNodeType, button.NodeId, button.NodeType},
                          [](int nodeId, int windowType) {
                              // The main window is looked up at the time of the save. If it is not
                              // a CMainFrame, or is null, the cast gives null and no button is
                              // updated.
                              if (auto *frame = qobject_cast<CMainFrame *>(g_hMainWnd))
                                  UpdateSavedNodeButton(frame->GetActiveView(), nodeId, windowType);
                          },
                          [] {
                              // Gives the size of the active view at the moment of asking; without
                              // a frame or view the result is an invalid QSize, which the receiver
                              // can tell from a real one.
                              auto *frame = qobject_cast<CMainFrame *>(g_hMainWnd);
                              QWidget *view = frame ? frame->GetActiveView() : nullptr;
                              return view ? view->size() : QSize();
                          });
    });
    // 报表设计 of a node button; after a save the tree's button shows a report node.
    SetReportDesignerOpener([](const CStaticBtn &button) {
        // The same scheme as for window designs, except that the saved type is fixed: the button
        // is updated with 4 whatever type the node had before.
        OpenReportDesignFrame(button.ParentId, button.NodeId, [](int nodeId) {
            if (auto *frame = qobject_cast<CMainFrame *>(g_hMainWnd))
                UpdateSavedNodeButton(frame->GetActiveView(), nodeId, 4);
        });
    });
    // The sender arrives as a plain QObject. If it is not a widget the cast gives null, and the
    // pop-up opens without a parent.
    CMainFrame::SetPopupRunner([](QObject *parent, const SheetRecord &module) {
        runModulePopup(qobject_cast<QWidget *>(parent), module);
    });
}
