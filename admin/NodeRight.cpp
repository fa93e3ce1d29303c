/*
 * Turns a rights row into the key-value text that a save request carries. Columns are written by
 * name, while AutoID and Changed stay out of it.
 */
#include "admin/NodeRight.h"

#include "data/KeyValueItems.h"

QString RightsDocument(const NodeRight &right)
{
    // The document holds text, so integers go in as decimal digits: a ReadOnly of 1 becomes "1".
    const auto number = [](int value) { return QString::number(value); };
    return KeyValueDocument({
        {QStringLiteral("CTRLSET"), right.CtrlSet},
        {QStringLiteral("NOADD"), number(right.NoAdd)},
        {QStringLiteral("NODELETE"), number(right.NoDelete)},
        {QStringLiteral("READONLY"), number(right.ReadOnly)},
        {QStringLiteral("NODESHOW"), number(right.NodeShow)},
        {QStringLiteral("ID"), number(right.ID)},
        {QStringLiteral("PARENTID"), number(right.ParentID)},
        {QStringLiteral("GROUPNAME"), right.GroupName},
        {QStringLiteral("GROUPLEVEL"), right.GroupLevel},
        {QStringLiteral("NODENAME"), right.NodeName},
        {QStringLiteral("NODETYPE"), number(right.NodeType)},
    });
}
