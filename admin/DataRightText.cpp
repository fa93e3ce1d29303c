/*
 * Turns a tree of conditions into its stored XML, back again, and into SQL text. Each of these
 * walks recurses through Children: the writer and the reader mirror each other, while the SQL is
 * built from the leaves upwards. The caller's map from field name to ADO type decides whether a
 * value stands as a bare number or as a string literal. ConditionSql makes that choice itself and
 * does not depend on CheckConditionValue having run.
 */
#include "admin/DataRightText.h"

#include "foundation/SafeLiteral.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

// The null comparisons carry a leading space because ConditionSql puts field and symbol together
// without a separator. The order matters too: ComparisonsForType inserts into a copy of this list
// by index.
const QStringList kNumberComparisons{QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("="),
                                     QStringLiteral("<="), QStringLiteral("<"),  QStringLiteral("<>"),
                                     QStringLiteral(" is null"), QStringLiteral(" is not null")};

bool isNullComparison(const QString &symbol)
{
    return symbol == QLatin1String(" is null") || symbol == QLatin1String(" is not null");
}

void writeConditionItems(QXmlStreamWriter &writer, const QList<DataRightNode> &nodes)
{
    for (const DataRightNode &node : nodes) {
        writer.writeStartElement(QStringLiteral("ITEM"));
        // A grouping node is stored as an ITEM without attributes. The reader tells it by the
        // missing Field attribute, so a condition whose field name is empty still reads back as a
        // condition.
        if (node.hasCondition) {
            writer.writeAttribute(QStringLiteral("Field"), node.Field);
            writer.writeAttribute(QStringLiteral("Symbol"), node.Symbol);
            writer.writeCharacters(node.Value);
        }
        writeConditionItems(writer, node.Children);
        writer.writeEndElement();
    }
}

void readConditionItems(const QDomElement &parent, QList<DataRightNode> *nodes)
{
    for (QDomElement e = parent.firstChildElement(QStringLiteral("ITEM")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("ITEM"))) {
        DataRightNode node;
        node.hasCondition = e.hasAttribute(QStringLiteral("Field"));
        node.Field = e.attribute(QStringLiteral("Field"));
        node.Symbol = e.attribute(QStringLiteral("Symbol"));
        // The value is the element's own text, not that of its sub-conditions.
        for (QDomNode child = e.firstChild(); !child.isNull(); child = child.nextSibling())
            if (child.isText())
                node.Value += child.toText().data();
        readConditionItems(e, &node.Children);
        nodes->append(node);
    }
}

// Needs at least one part. A single part stays without brackets; "a=1" and "b=2" become "(a=1 or
// b=2)", so that an "and" placed before them covers both.
QString joinAlternatives(const QStringList &parts)
{
    if (parts.size() == 1)
        return parts.first();
    return u'(' + parts.join(QStringLiteral(" or ")) + u')';
}

// With numeric fields, A=1 over the children B>2 and C<3 gives "(A=1 and (B>2 or C<3))". A
// grouping node gives just its children's alternatives. A subtree without any condition gives
// empty text and is left out, so no "or" or "and" is left without an operand.
QString composeCondition(const DataRightNode &node, const QHash<QString, int> &fieldTypes)
{
    QStringList children;
    for (const DataRightNode &child : node.Children)
        if (QString text = composeCondition(child, fieldTypes); !text.isEmpty())
            children << text;
    const QString own = node.hasCondition ? ConditionSql(node, fieldTypes) : QString();
    if (children.isEmpty())
        return own;
    if (own.isEmpty())
        return joinAlternatives(children);
    return u'(' + own + QStringLiteral(" and ") + joinAlternatives(children) + u')';
}

} // namespace

QStringList ComparisonsForType(int adoType)
{
    switch (adoType) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 16: case 17: case 18: case 19: case 20:
    case 21: case 131: case 133: case 134: case 135:
        return kNumberComparisons;
    case 11:
        return {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(" is null"),
                QStringLiteral(" is not null")};
    case 129: case 130: case 200: case 201: case 202: case 203: {
        QStringList text = kNumberComparisons;
        // Index 6 puts it after "<>" and before " is null".
        text.insert(6, QStringLiteral(" like "));
        return text;
    }
    default:
        return {};
    }
}

// Types 7, 133, 134 and 135 have the ordering comparisons in ComparisonsForType but do not count
// as numeric here, so ConditionSql passes their values through SqlStringLiteral.
bool IsNumericValueType(int adoType)
{
    switch (adoType) {
    case 2: case 3: case 4: case 5: case 6: case 11: case 16: case 17: case 18: case 19: case 20:
    case 21: case 131:
        return true;
    default:
        return false;
    }
}

QString CheckConditionValue(int adoType, const QString &symbol, const QString &value)
{
    if (!IsNumericValueType(adoType) || isNullComparison(symbol))
        return {};
    if (value.isEmpty())
        return QStringLiteral("请输入数值");
    // Looks at single characters and not at the form of the number, so "1-2" passes. ConditionSql
    // applies IsPlainNumber on its own.
    for (const QChar c : value)
        if (!c.isDigit() && c != u'.' && c != u'-')
            return QStringLiteral("该字段为数值型,请输入数值型数据");
    return {};
}

QString ConditionSql(const DataRightNode &node, const QHash<QString, int> &fieldTypes)
{
    // A null comparison takes no operand; a value still held by the node is ignored.
    if (isNullComparison(node.Symbol))
        return node.Field + node.Symbol;
    QString literal;
    // The built-ins are matched exactly, including case; any other spelling becomes an ordinary
    // value. A field missing from the map gets type -1, which is not numeric, so its value becomes
    // a string literal.
    if (node.Value == QLatin1String("UserName()") || node.Value == QLatin1String("GroupName()"))
        literal = node.Value;
    else if (IsNumericValueType(fieldTypes.value(node.Field, -1)) && IsPlainNumber(node.Value))
        literal = node.Value;
    else
        literal = SqlStringLiteral(node.Value);
    return node.Field + node.Symbol + literal;
}

QString ComposeDataRight(const QList<DataRightNode> &nodes, const QHash<QString, int> &fieldTypes)
{
    QStringList parts;
    for (const DataRightNode &node : nodes)
        if (QString text = composeCondition(node, fieldTypes); !text.isEmpty())
            parts << text;
    return parts.isEmpty() ? QString() : joinAlternatives(parts);
}

QString WriteDataRight(const QList<DataRightNode> &nodes)
{
    if (nodes.isEmpty())
        return {};
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("DataRight"));
    writeConditionItems(writer, nodes);
    writer.writeEndElement();
    return text;
}

bool ReadDataRight(const QString &text, QList<DataRightNode> *nodes)
{
    nodes->clear();
    QDomDocument document;
    if (!document.setContent(text))
        return false;
    readConditionItems(document.documentElement(), nodes);
    return true;
}
