/*
 * Maps a control kind to the function that runs its property dialog. The table is one static hash
 * behind both public lookups: one tells whether a kind is listed, the other hands out the function
 * to call. Nothing changes the table once it is built, so the answers stay the same while the
 * program runs.
 */
#include "designer/PropertyDialogs.h"

#include "designer/CButtonProperty.h"
#include "designer/CChartProperty.h"
#include "designer/CCheckListBoxProperty.h"
#include "designer/CCheckProperty.h"
#include "designer/CDateTimeProperty.h"
#include "designer/CDlgProperty.h"
#include "designer/CDituProperty.h"
#include "designer/CEditProperty.h"
#include "designer/CGridListProperty.h"
#include "designer/CGridPropertySet.h"
#include "designer/CGroupProperty.h"
#include "designer/CHtmlProperty.h"
#include "designer/CIconGridProperty.h"
#include "designer/CListCtrlProperty.h"
#include "designer/COleProperty.h"
#include "designer/CPictureProperty.h"
#include "designer/CProgressProperty.h"
#include "designer/CRadioProperty.h"
#include "designer/CRichEditProperty.h"
#include "designer/CSelectProperty.h"
#include "designer/CStaticPropertyDlg.h"
#include "designer/CTabCtrlProperty.h"
#include "designer/CTreeProperty.h"
#include "foundation/ControlKinds.h"

#include <QHash>

namespace {

// Kind -> dialog. A kind listed with null has a dialog still to come.
const QHash<int, PropertyDialog> &dialogTable()
{
    // Built on the first call and shared from then on. The values are plain function pointers, so
    // a listed Run has to be a static member that takes the control and the view and returns bool.
    static const QHash<int, PropertyDialog> table = {
        {CK_DIALOG, &CDlgProperty::Run},
        {CK_STATIC, &CStaticPropertyDlg::Run},
        {CK_GROUP, &CGroupProperty::Run},
        {CK_EDIT, EditEditProperties},
        {CK_RICHEDIT, &CRichEditProperty::Run},
        {CK_CHECK, &CCheckProperty::Run},
        {CK_LISTBOX, &CSelectProperty::Run},
        {CK_DATETIME, &CDateTimeProperty::Run},
        {CK_GRID, EditGridProperties},
        {CK_PICTURE, &CPictureProperty::Run},
        {CK_OLE, &COleProperty::Run},
        {CK_RADIO, &CRadioProperty::Run},
        {CK_BUTTON, EditButtonProperties},
        {CK_TABCTRL, &CTabCtrlProperty::Run},
        {CK_CHART, &CChartProperty::Run},
        {CK_CHECKLISTBOX, &CCheckListBoxProperty::Run},
        {CK_TREE, &CTreeProperty::Run},
        {CK_LISTCTRL, &CListCtrlProperty::Run},
        {CK_DITU, &CDituProperty::Run},
        {CK_ICONVIEW, &CIconGridProperty::Run},
        {CK_OBJECTHTML, &CHtmlProperty::Run},
        {CK_GRIDLIST, EditGridListProperties},
        {CK_PROGRESS, &CProgressProperty::Run},
    };
    return table;
}

} // namespace

// Tests the key, not the value: a kind listed with null would still answer true.
bool KindHasPropertyDialog(int kind)
{
    return dialogTable().contains(kind);
}

// Null stands both for an unlisted kind and for one listed with null, so test the pointer before
// calling it.
PropertyDialog PropertyDialogFor(int kind)
{
    return dialogTable().value(kind, nullptr);
}
