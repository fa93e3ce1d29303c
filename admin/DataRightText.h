#pragma once
// Data-right conditions of one control: a tree of single conditions (field, comparison, value)
// stored as ITEM elements with the attributes Field and Symbol and the value as their own text,
// sub-conditions nested inside; and the SQL condition the tree stands for: siblings joined with
// "or", a condition and its sub-conditions with "and". Values become SQL literals by the field's
// ADO type, so a typed value can only ever be a value; the built-ins UserName() and GroupName()
// stay as written, for the session to fill.
#include <QHash>
#include <QList>
#include <QString>

struct DataRightNode {
    bool hasCondition = true; // false: an empty condition that only groups its sub-conditions
    QString Field;
    QString Symbol; // ">", ">=", "=", "<=", "<", "<>", " like ", " is null", " is not null"
    QString Value;
    QList<DataRightNode> Children;
};

// The comparisons offered for a field of that ADO type, in list order.
QStringList ComparisonsForType(int adoType);
// Whether values of that ADO type must be numbers (booleans among them).
bool IsNumericValueType(int adoType);
// Empty when the value suits the comparison and the type, else the message to show.
QString CheckConditionValue(int adoType, const QString &symbol, const QString &value);

// One condition as SQL: field, comparison and the value's literal.
QString ConditionSql(const DataRightNode &node, const QHash<QString, int> &fieldTypes);
// The whole tree's condition; empty for no conditions.
QString ComposeDataRight(const QList<DataRightNode> &nodes, const QHash<QString, int> &fieldTypes);

// The stored text (root DataRight); empty for no conditions.
QString WriteDataRight(const QList<DataRightNode> &nodes);
// The conditions of a stored text under any root; false when it does not parse.
bool ReadDataRight(const QString &text, QList<DataRightNode> *nodes);
