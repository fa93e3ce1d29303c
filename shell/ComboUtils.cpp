/*
 * Looks up a combo item by exact, case-sensitive text; without a match the current selection
 * stays.
 */
#include "shell/ComboUtils.h"

#include <QComboBox>

bool SelectComboString(const QString &text, QComboBox *box)
{
    if (!box)
        return false;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}
