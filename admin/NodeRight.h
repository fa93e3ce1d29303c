#pragma once
// One department's rights on one module as the rights manager holds them (a UserFuction row), and
// the document that saves it.
#include <QString>

struct NodeRight {
    int AutoID = -1; // -1: not stored yet
    int ID = 0;
    int ParentID = 0;
    QString NodeName;
    int NodeType = 0;
    QString GroupName;
    QString GroupLevel;
    int NodeShow = 0;
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    QString CtrlSet;
    int Changed = 0;
};

// The Contents of REQ_SAVE_GROUP_RIGHTS: the row's columns as ITEM KEY elements, CtrlSet first and
// the module's type last.
QString RightsDocument(const NodeRight &right);
