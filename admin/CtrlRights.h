#pragma once
// The rights of one department on the controls of one module: the CtrlSet document of its
// UserFuction row. Root Data, one CTRL per control with a right, attributes Name, ReadOnly, NoAdd,
// NoDelete, Disabled, Hide in this order, the data-right text as the element's text.
#include <QList>
#include <QString>

struct CtrlRight {
    QString Name;
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    int Disabled = 0;
    int Hide = 0;
    QString DataRight;

    bool HasRight() const
    {
        return ReadOnly || NoAdd || NoDelete || Disabled || Hide || !DataRight.isEmpty();
    }
};

// The CTRL elements of a stored document in order (a missing attribute gives 0); false and an
// empty list when the text does not parse.
bool ReadCtrlSet(const QString &text, QList<CtrlRight> *rights);
// The document of the entries that carry a right; empty text when none does.
QString WriteCtrlSet(const QList<CtrlRight> &rights);
