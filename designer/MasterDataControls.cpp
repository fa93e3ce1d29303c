/*
 * Collects names in one pass over the control list, letting the control's kind decide which test
 * applies.
 */
#include "designer/MasterDataControls.h"

#include "foundation/ControlKinds.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"

QStringList MasterDataControls(const QList<CtrlEntry> &list, const CGridCtrl *self)
{
    QStringList names;
    for (const CtrlEntry &entry : list) {
        QWidget *control = entry.control;
        if (!control)
            continue;
        switch (GetControlKind(control)) {
        case CK_DIALOG:
            if (auto *window = qobject_cast<CMyLog *>(control);
                window && !window->Panel().DataSql.isEmpty())
                names << entry.name;
            break;
        case CK_GRID: {
            // The cast is unchecked and relies on CK_GRID being reported for CGridCtrl objects
            // only.
            const auto *grid = static_cast<const CGridCtrl *>(control);
            // Without self no grid of GridType 1 is listed; with it, other such grids still stay
            // out.
            if (grid->GridType == 0 || (grid == self && grid->GridType == 1))
                names << entry.name;
            break;
        }
        default:
            break;
        }
    }
    return names;
}
