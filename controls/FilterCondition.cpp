/*
 * Prepares the texts a filter works with: a fuzzy condition, filled and checked before use, and
 * the field list written as XML.
 */
#include "controls/FilterCondition.h"

#include "foundation/MessageType.h"
#include "foundation/ParamFilling.h"
#include "controls/ControlContract.h"
#include "platform/Prompt.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

#include <QWidget>
#include <QXmlStreamWriter>

bool FuzzyFilterCondition(const MessageArgs &args, const ReferenceLookup &ask, QWidget *boxParent,
                          QString *condition)
{
    QString refusal;
    if (args.FromValues) {
        *condition = args.Value;
    } else {
        // Only a designer's text is filled; in a condition already filled, a "?" inside a value
        // would be taken for a reference.
        const FilledText filled = FillDesignerText(args.Value, ask, ParamLiteral::Sql);
        *condition = filled.text;
        refusal = filled.refusal;
    }
    // With an empty value, '%?name%' becomes '%%', a pattern that would match every non-null text.
    // On a refusal *condition has already been written, so callers must go by the result.
    if (refusal.isEmpty() && !condition->contains(QLatin1String("%%")))
        return true;
    platform::prompt().messageBox(boxParent, refusal.isEmpty() ? QStringLiteral("模糊查询不能为空") : refusal,
                                  QStringLiteral("警告"), platform::MB_OK);
    return false;
}

QString FilterFieldList(const QList<QPair<QString, int>> &fields)
{
    QString document;
    QXmlStreamWriter writer(&document);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const auto &[name, type] : fields) {
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("TYPE"), QString::number(type));
        WriteXmlText(writer, name);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return document;
}
