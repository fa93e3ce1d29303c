#pragma once
// The designers' road for saving a stored design (a window, a report, a navigation panel) over
// the design they opened (DesignVersion.h). When another save came in since, the designer is
// asked: "是" saves over it knowingly, "否" opens the stored design again (this designer's
// changes go), "取消" leaves both as they are and the designer goes on.
#include <QString>

#include <functional>

class CGetData;
class CSendData;
class QObject;

enum class DesignSaveEnd {
    Saved,          // stored; the version is the stored one now
    Failed,         // refused or not sent; the reply's box has told why
    OutcomeUnknown, // the reply was lost: the server may have stored it
    Reload,         // another save came in; the designer chose to open the stored design again
    Kept,           // another save came in; the designer chose to go on with his design
};

// The question asked when another save came in since the design was opened.
QString DesignChangedQuestion();

// Sends the save (SendWriteRequest) with *version as the version opened; a save that is refused
// for another one that came in between asks the designer (owner: the box's window) and, when he
// saves over it, sends it again over the version stored now. On Saved *version is the stored
// version; on OutcomeUnknown *version names the version this save sent as well, so that the next
// save stores over it without asking (the server may have stored it). reply holds the last reply.
DesignSaveEnd SendDesignSave(QObject *owner, CSendData &request, QString *version, CGetData &reply);

// What a designer does with the end of a save: true when he tells its outcome (Saved, Failed);
// false when there is nothing more to tell (the outcome unknown, his design kept) or, after
// reload() has opened the stored design again, for Reload.
bool DesignSaveToBeTold(DesignSaveEnd end, const std::function<void()> &reload);
