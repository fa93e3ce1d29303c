/*
 * Turns an object's class name into a number by a linear search of one of two fixed tables.
 * Designed controls and navigation items have separate tables but share the search, so a name
 * outside the chosen table gives CK_NONE (255), while a null object gives -1 before any search.
 */
#include "foundation/ControlKinds.h"

#include <QObject>

namespace {

struct KindName {
    const char *className;
    int kind;
};

const KindName kControlKinds[] = {
    {"CMyLog", CK_DIALOG},
    {"CStaticCh", CK_STATIC},
    {"CGroupBox", CK_GROUP},
    {"CEditCh", CK_EDIT},
    {"CRichEditCh", CK_RICHEDIT},
    {"CCheckButton", CK_CHECK},
    {"CListBoxCh", CK_LISTBOX},
    {"CDateTimeCtrlCh", CK_DATETIME},
    {"CGridCtrl", CK_GRID},
    {"CPictureCh", CK_PICTURE},
    {"COleContainer", CK_OLE},
    {"CRadioBtn", CK_RADIO},
    {"CWBButton", CK_BUTTON},
    {"CCoolTabCtrl", CK_TABCTRL},
    {"CTabCtrlTemplate", CK_TABPAGE},
    {"CChartView", CK_CHART},
    {"CCheckListBoxCh", CK_CHECKLISTBOX},
    {"CTreeCtrlCh", CK_TREE},
    {"CSelfListCtrl", CK_LISTCTRL},
    {"CSheetFormView", CK_SHEETVIEW},
    {"CDTHtmlView", CK_DITU},
    {"CIconView", CK_ICONVIEW},
    {"CObjectHtml", CK_OBJECTHTML},
    {"CGridList", CK_GRIDLIST},
    {"CProgress", CK_PROGRESS},
};

// These numbers are a set of their own: 9 is CTransparentStatic here but CK_PICTURE among the
// designed controls, so results of the two lookups must not be mixed.
const KindName kNavItemKinds[] = {
    {"CStaticCh", 1},
    {"CTransparentStatic", 9},
    {"CButton", 12},
};

template <size_t N>
int kindOf(const KindName (&table)[N], const QString &className)
{
    for (const KindName &entry : table) {
        if (className == QLatin1String(entry.className))
            return entry.kind;
    }
    return CK_NONE;
}

} // namespace

int ControlKindOfClass(const QString &className)
{
    return kindOf(kControlKinds, className);
}

int GetControlKind(const QObject *control)
{
    if (!control)
        return -1;
    // The meta-object names the object's own class, not its bases: a subclass that declares
    // Q_OBJECT needs its own table row.
    return kindOf(kControlKinds, QLatin1String(control->metaObject()->className()));
}

int GetNavItemKind(const QObject *item)
{
    if (!item)
        return -1;
    return kindOf(kNavItemKinds, QLatin1String(item->metaObject()->className()));
}
