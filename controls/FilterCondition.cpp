#include "controls/FilterCondition.h"

#include "controls/ControlContract.h"
#include "platform/Prompt.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

#include <QWidget>
#include <QXmlStreamWriter>

bool FuzzyFilterCondition(QWidget *control, const QString &value, QString *condition)
{
    *condition = value;
    QString names = ExtractParamNames(value);
    while (!names.isEmpty()) {
        const QString name = PopToken(names, QStringLiteral(";"));
        bool answered = false;
        const QString answer = AskWindowValue(control->parentWidget(), name, &answered);
        if (answered)
            ReplaceWholeWordLiteral(*condition, ParamMarker + name, answer, ParamLiteral::Sql);
    }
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
