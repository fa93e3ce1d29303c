/*
 * Reads one field for a dialog's OK step; empty text, other characters or a number outside the int
 * range fail, and *value then stays untouched.
 */
#include "designer/IntegerEntry.h"

#include "platform/Prompt.h"

#include <QLineEdit>

bool ReadIntegerEntry(QLineEdit *edit, int *value)
{
    bool ok = false;
    const int number = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        platform::prompt().messageBox(edit->window(), QStringLiteral("Please enter an integer."),
                                      QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *value = number;
    return true;
}
