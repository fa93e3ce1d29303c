// The dispatch table of the in-process data service: one line per code that has a handler.
#include "data/CLocalDataService.h"
#include "data/LoginRequests.h"
#include "data/QueryRequests.h"
#include "data/WordData.h"
#include "data/CascadeDelete.h"
#include "data/FileRequests.h"
#include "data/ListSave.h"
#include "data/RecordSaveRequests.h"
#include "data/DesignTableEdits.h"
#include "data/ImportParts.h"
#include "data/ImportRows.h"
#include "data/NodeDesignRequests.h"
#include "data/ReportRequests.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyStatus.h"
#include "data/RightsRequests.h"
#include "data/SmsRequests.h"
#include "data/StatementUnit.h"

namespace {

// A record request marked as from a window opened read-only is refused before its handler
// touches the database: such a window adds, changes and deletes nothing, by whatever road.
template <RequestHandler handler>
void refusedFromReadOnlyWindow(CLocalDataService &service, CSendData &request, CGetData &reply,
                               const SessionContext &session)
{
    // The handler is a template argument, so every use becomes a plain function with the usual
    // handler signature and can be installed like an unwrapped one. The mark is read from the
    // request itself.
    if (IsFromReadOnlyWindow(request)) {
        // The refusal fills in a complete failed reply, so the window gets a reason to show and
        // the handler is never entered.
        reply.Status = REPLY_FAILED;
        reply.Message = ReadOnlyRefusalText();
        return;
    }
    handler(service, request, reply, session);
}

} // namespace

// Fills the service's table with one handler per request code. The table says only what runs, not
// who may run it: apart from the read-only wrapper nothing is checked here, and the road of a
// request is decided by SessionRoadOf. The keep-alive, the logout, the re-login and the report
// page list get no entry from this function.
void InstallRequestHandlers(CLocalDataService &service)
{
    // This code and the login below run without a session token, so their handlers cannot count on
    // a logged-in user.
    service.SetHandler(REQ_LIST_USERS, HandleListUsers);
    service.SetHandler(REQ_LOGIN, HandleLogin);
    service.SetHandler(REQ_QUERY, HandleQuery);
    service.SetHandler(REQ_MULTI_QUERY, HandleMultiQuery);
    service.SetHandler(REQ_QUERY_BY_KEYS, HandleQueryByKeys);
    service.SetHandler(REQ_EXECUTE_SQL, HandleExecuteSql);
    service.SetHandler(REQ_EXECUTE_COUNT, HandleExecuteCount);
    // The wrapper is chosen line by line: adding, updating, deleting, saving a list and cascading
    // deletes have it. A new code that changes records for a window needs it too, or a request
    // marked read-only would reach its handler.
    service.SetHandler(REQ_ADD_RECORD, refusedFromReadOnlyWindow<HandleAddRecord>);
    service.SetHandler(REQ_UPDATE_RECORD, refusedFromReadOnlyWindow<HandleUpdateRecord>);
    service.SetHandler(REQ_DELETE_RECORD, refusedFromReadOnlyWindow<HandleDeleteRecord>);
    service.SetHandler(REQ_UPLOAD_FILE, HandleUploadFile);
    service.SetHandler(REQ_DOWNLOAD_FILE, HandleDownloadFile);
    service.SetHandler(REQ_SAVE_LIST, refusedFromReadOnlyWindow<HandleSaveList>);
    service.SetHandler(REQ_CASCADE_DELETE, refusedFromReadOnlyWindow<HandleCascadeDelete>);
    service.SetHandler(REQ_SEND_SMS, HandleSendSms);
    service.SetHandler(REQ_SEND_SMS_LIST, HandleSendSmsList);
    service.SetHandler(REQ_LIST_FAILED_SMS, HandleListFailedSms);
    service.SetHandler(REQ_DELETE_FAILED_SMS, HandleDeleteFailedSms);
    service.SetHandler(REQ_RESEND_FAILED_SMS, HandleResendFailedSms);
    service.SetHandler(REQ_CLEAR_SMS_OUTBOX, HandleClearSmsOutbox);
    service.SetHandler(REQ_GET_CHILD_PANELS, HandleGetChildPanels);
    service.SetHandler(REQ_GET_PANEL, HandleGetPanel);
    // Changes a stored report template, so NeedsDesignRight lists it, while the two report reads
    // above are open to restricted sessions.
    service.SetHandler(REQ_SET_REPORT_HEIGHT, HandleSetReportHeight);
    service.SetHandler(REQ_IMPORT_ROWS, HandleImportRows);
    service.SetHandler(REQ_IMPORT_PART, HandleImportPart);
    service.SetHandler(REQ_IMPORT_STAGED, HandleImportStaged);
    service.SetHandler(REQ_WORD_DATA, HandleWordData);
    service.SetHandler(REQ_SET_NODE_OBJECT, HandleSetNodeObject);
    service.SetHandler(REQ_CLEAR_DATABASE, HandleClearDatabase);
    // Despite its name this code also stores: a grid sends it when a column is resized.
    // SessionRoadOf therefore treats it as administration, except for a grid in a window the
    // department is granted.
    service.SetHandler(REQ_GET_DESIGN_BY_PATH, HandleGetDesignByPath);
    // This code and the nine that follow, down to saving group rights, change departments, users
    // or rights, and NeedsDesignRight lists each of them.
    service.SetHandler(REQ_DELETE_GROUP, HandleDeleteGroup);
    service.SetHandler(REQ_ADD_USER, HandleAddUser);
    service.SetHandler(REQ_RENAME_USER, HandleRenameUser);
    service.SetHandler(REQ_DELETE_USER, HandleDeleteUser);
    service.SetHandler(REQ_SET_GROUP_OPTIONS, HandleSetGroupOptions);
    service.SetHandler(REQ_MOVE_USERS, HandleMoveUsers);
    service.SetHandler(REQ_RESET_RIGHTS, HandleResetRights);
    service.SetHandler(REQ_ADD_GROUP, HandleAddGroup);
    service.SetHandler(REQ_RENAME_GROUP, HandleRenameGroup);
    service.SetHandler(REQ_SAVE_GROUP_RIGHTS, HandleSaveGroupRights);
    // For a user's own password SessionRoadOf has put the session's department into TableName, so
    // the gate has to run before this handler.
    service.SetHandler(REQ_SET_PASSWORD, HandleSetPassword);
    // Reached without the design right only for the reminder update that
    // IsDepartmentReminderUpdate accepts; any other edit of that table needs the right.
    service.SetHandler(REQ_EDIT_AUTO, HandleEditAuto);
    // This code and the rest of the table edit design data and have no such exception, so sessions
    // without the design right are refused.
    service.SetHandler(REQ_EDIT_MODEL_NODE, HandleEditModelNode);
    service.SetHandler(REQ_EDIT_MSG, HandleEditMsg);
    service.SetHandler(REQ_EDIT_NAVIGATE, HandleEditNavigate);
    service.SetHandler(REQ_EDIT_SQLCAL, HandleEditSqlCal);
    service.SetHandler(REQ_EDIT_TRIGGER, HandleEditTrigger);
    service.SetHandler(REQ_DELETE_CONTROL_RULES, HandleDeleteControlRules);
}
