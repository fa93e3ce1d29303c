#include "designer/PropertyDialogs.h"

#include "foundation/ControlKinds.h"

#include <QHash>

namespace {

// Kind -> dialog. A kind listed with null has a dialog still to come.
const QHash<int, PropertyDialog> &dialogTable()
{
    static const QHash<int, PropertyDialog> table = {
        {CK_DIALOG, nullptr},     // CDlgProperty
        {CK_STATIC, nullptr},     // CStaticPropertyDlg
        {CK_GROUP, nullptr},      // CGroupProperty
        {CK_EDIT, nullptr},       // CEditProperty
        {CK_RICHEDIT, nullptr},   // CRichEditProperty
        {CK_CHECK, nullptr},      // CCheckProperty
        {CK_LISTBOX, nullptr},    // CSelectProperty
        {CK_DATETIME, nullptr},   // CDateTimeProperty
        {CK_GRID, nullptr},       // CGridPropertySet
        {CK_PICTURE, nullptr},    // CPictureProperty
        {CK_OLE, nullptr},        // COleProperty
        {CK_RADIO, nullptr},      // CRadioProperty
        {CK_BUTTON, nullptr},     // CButtonProperty
        {CK_TABCTRL, nullptr},    // CTabCtrlProperty
        {CK_CHART, nullptr},      // CChartProperty
        {CK_CHECKLISTBOX, nullptr}, // CCheckListBoxProperty
        {CK_TREE, nullptr},       // CTreeProperty
        {CK_LISTCTRL, nullptr},   // CListCtrlProperty
        {CK_DITU, nullptr},       // CDituProperty
        {CK_ICONVIEW, nullptr},   // CIconGridProperty
        {CK_OBJECTHTML, nullptr}, // CHtmlProperty
        {CK_GRIDLIST, nullptr},   // CGridListProperty
        {CK_PROGRESS, nullptr},   // CProgressProperty
    };
    return table;
}

} // namespace

bool KindHasPropertyDialog(int kind)
{
    return dialogTable().contains(kind);
}

PropertyDialog PropertyDialogFor(int kind)
{
    return dialogTable().value(kind, nullptr);
}
