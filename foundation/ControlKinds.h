#pragma once
// The kind of a designed control, taken from its class name; stored designs keep it as a number.
#include <QString>

class QObject;

enum ControlKind : int {
    CK_DIALOG = 0,
    CK_STATIC = 1,
    CK_GROUP = 2,
    CK_EDIT = 3,
    CK_RICHEDIT = 4,
    CK_CHECK = 5,
    CK_LISTBOX = 6,
    CK_DATETIME = 7,
    CK_GRID = 8,
    CK_PICTURE = 9,
    CK_OLE = 10,
    CK_RADIO = 11,
    CK_BUTTON = 12,
    CK_TABCTRL = 13,
    CK_TABPAGE = 14,
    CK_CHART = 15,
    CK_CHECKLISTBOX = 20,
    CK_TREE = 21,
    CK_LISTCTRL = 22,
    CK_SHEETVIEW = 23,
    CK_DITU = 24,
    CK_ICONVIEW = 25,
    CK_OBJECTHTML = 26,
    CK_GRIDLIST = 27,
    CK_PROGRESS = 28,
    CK_NONE = 255,
};

// The kind for a class name (exact, case-sensitive); CK_NONE for any other name.
int ControlKindOfClass(const QString &className);
// The kind of a control object by its meta-object class name; -1 for null.
int GetControlKind(const QObject *control);
// Navigation panel items: CStaticCh 1, CTransparentStatic 9, CButton 12, else 255; -1 for null.
int GetNavItemKind(const QObject *item);
