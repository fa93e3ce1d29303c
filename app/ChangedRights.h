#pragma once
// What the client does when a login the request path made again (after the server ended the
// session or started again) brings other rights than the session had.
class CGetData;
class CMainFrame;

// The frame takes the reply's session values and rights tree as the login window stores them (the
// client cache is not brought over, so its design-change time stays); every open window of a
// module and every tab's record takes its module's rights under them, with the control rights of
// the new tree; the user is told once. On the interface thread. The module tree keeps its buttons
// (one of them may be the one whose window is open): a node opens by the new tree's rules.
void TakeChangedRights(CMainFrame *frame, const CGetData &loginReply, bool requestRefused);
