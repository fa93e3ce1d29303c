#pragma once
// What a record save tells the user when it stores nothing, on every road that saves a record
// (a panel, a grid's or a tree's add and edit windows).
#include <QString>
#include <QStringList>

// An add, edit or delete refused because the control or its window is read-only.
QString ReadOnlyEditText();
// An add whose fields are all empty.
QString NothingToAddText();
// Values typed into controls that no field of the record takes, named.
QString UnboundControlsText(const QStringList &controls);
// A button's statement ran and changed no record: said in place of the designer's success tip.
QString NothingChangedText(const QString &designerTip);
// A failed save: the heading, then the reason when there is one (none for a lost connection): a
// database's refusal in plain words first, its own text for the designer after (PlainReasonFirst).
QString SaveFailureText(const QString &reason);
