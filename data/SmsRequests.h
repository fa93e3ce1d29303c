#pragma once
// The outbox requests of the text-message centre and the messages to the rows of a query. A request
// that fails answers Status 0 with its reason in Message (the outbox, the modem service program,
// the database's text); success is claimed only for what was queued.
class CGetData;
class CLocalDataService;
class CSendData;
struct SessionContext;

// REQ_SEND_SMS: CtrlName numbers, TableName text; Status = SendSmsThroughOutbox.
void HandleSendSms(CLocalDataService &service, CSendData &request, CGetData &reply,
                   const SessionContext &session);
// REQ_SEND_SMS_LIST: one message per row of Sql; KeyField "numberField@template". All messages are
// queued in one outbox transaction; PageCount is their number.
void HandleSendSmsList(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session);
// REQ_LIST_FAILED_SMS: the rows of badoutbox as a DATA document.
void HandleListFailedSms(CLocalDataService &service, CSendData &request, CGetData &reply,
                         const SessionContext &session);
// REQ_DELETE_FAILED_SMS: KeyValue = ID of the badoutbox row.
void HandleDeleteFailedSms(CLocalDataService &service, CSendData &request, CGetData &reply,
                           const SessionContext &session);
// REQ_RESEND_FAILED_SMS: every badoutbox row back into OutBox, in one outbox transaction; a
// message whose outcome is unknown (SmsOutcomeUnknownReason) stays listed, never sent twice.
void HandleResendFailedSms(CLocalDataService &service, CSendData &request, CGetData &reply,
                           const SessionContext &session);
// REQ_CLEAR_SMS_OUTBOX: empties OutBox.
void HandleClearSmsOutbox(CLocalDataService &service, CSendData &request, CGetData &reply,
                          const SessionContext &session);
