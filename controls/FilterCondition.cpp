#include "controls/FilterCondition.h"

#include "foundation/ParamFilling.h"
#include "controls/ControlContract.h"
#include "platform/Prompt.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

#include <QWidget>
#include <QXmlStreamWriter>

bool FuzzyFilterCondition(QWidget *control, const QString &value, QString *condition)
{
    *condition = FillAskedReferences(
        value,
        [control](const QString &name) -> std::optional<QString> {
            bool answered = false;
            const QString answer = AskWindowValue(control->parentWidget(), name, &answered);
            return answered ? std::optional<QString>(answer) : std::nullopt;
        },
        ParamLiteral::Sql);
    if (!condition->contains(QLatin1String("%%")))
        return true;
    platform::prompt().messageBox(control, QStringLiteral("模糊查询不能为空"), QStringLiteral("警告"),
                                  platform::MB_OK);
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
