#pragma once
// The requests of the administration windows on departments (UserOption), users (UserList) and the
// departments' module rights (UserFuction). Department codes (GroupLevel) are prefix codes: the
// parent's code plus one character of 0-9, A-Z, a-z; they compare in binary order and a subtree is
// every code that begins with its code, case counting, on both engines.
#include <QString>

class CGetData;
class CLocalDataService;
class CSendData;
struct SessionContext;

// The 62 characters that follow a parent's code, in order.
inline constexpr const char *kGroupCodeAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The next child code under parent after the highest existing child code maxLevel (empty: none
// yet); empty when the parent has no free code left.
QString NextGroupCode(const QString &parent, const QString &maxLevel);

// Whether code is a department code: two characters or more, all of the code alphabet. The
// top-level department ("00") has two; the tree's root "0" and an empty text are none.
bool IsDepartmentCode(const QString &code);

// REQ_DELETE_GROUP refuses a code that is not a department's or is the top-level department's
// (the subtree would be every department, user and right); REQ_MOVE_USERS refuses codes that are
// not departments'. Both answer Status 0 with a message and change nothing.
void HandleDeleteGroup(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleAddUser(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleRenameUser(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleDeleteUser(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleSetGroupOptions(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleMoveUsers(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleResetRights(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleAddGroup(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleRenameGroup(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleSaveGroupRights(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
void HandleSetPassword(CLocalDataService &, CSendData &, CGetData &, const SessionContext &);
