/*
 * Converts between the stored CtrlSet text and a list of rights, reading through a DOM document
 * and writing through a stream writer. The two are not exact mirrors: an entry without a name or
 * without a right is read into the list but not written again, so reading a text and writing it
 * back drops such entries.
 */
#include "admin/CtrlRights.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamWriter>

bool ReadCtrlSet(const QString &text, QList<CtrlRight> *rights)
{
    rights->clear();
    QDomDocument document;
    if (!document.setContent(text))
        return false;
    for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("CTRL")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("CTRL"))) {
        // A value that is not a whole number also gives 0, so "true" reads as a right that is not
        // set.
        const auto flag = [&e](const char *name) { return e.attribute(QString::fromLatin1(name)).toInt(); };
        rights->append({e.attribute(QStringLiteral("Name")), flag("ReadOnly"), flag("NoAdd"),
                        flag("NoDelete"), flag("Disabled"), flag("Hide"), e.text()});
    }
    return true;
}

QString WriteCtrlSet(const QList<CtrlRight> &rights)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Data"));
    bool any = false;
    for (const CtrlRight &right : rights) {
        // A rule without a name reaches no control.
        if (right.Name.isEmpty() || !right.HasRight())
            continue;
        any = true;
        writer.writeStartElement(QStringLiteral("CTRL"));
        writer.writeAttribute(QStringLiteral("Name"), right.Name);
        writer.writeAttribute(QStringLiteral("ReadOnly"), QString::number(right.ReadOnly));
        writer.writeAttribute(QStringLiteral("NoAdd"), QString::number(right.NoAdd));
        writer.writeAttribute(QStringLiteral("NoDelete"), QString::number(right.NoDelete));
        writer.writeAttribute(QStringLiteral("Disabled"), QString::number(right.Disabled));
        writer.writeAttribute(QStringLiteral("Hide"), QString::number(right.Hide));
        writer.writeCharacters(right.DataRight);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    // Without any entry the writer has still produced an empty Data element, which must not be
    // returned as if it held rights.
    return any ? text : QString();
}
