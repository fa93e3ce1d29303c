/*
 * Sorts ADO type numbers into kinds and builds the list of page numbers with its XML form.
 */
#include "grid/GridDataText.h"

#include <QXmlStreamWriter>

bool IsDecimalAdoType(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 131;
}

bool IsDateAdoType(int type)
{
    return type == 7 || type == 133 || type == 134 || type == 135;
}

// Page 60 of 200 gives "...", 10 to 110, "....". Page 1 of 3 gives just 1 to 3, and a page count
// of 0 an empty list.
QStringList BuildPageList(int page, int pageCount)
{
    QStringList pages;
    // In 64 bits: near the ends of the int range the window neither wraps nor runs forever.
    const qint64 first = qMax<qint64>(qint64(page) - 50, 1);
    const qint64 last = qMin<qint64>(first + 100, pageCount);
    if (first > 1)
        pages.append(QStringLiteral("..."));
    for (qint64 p = first; p <= last; ++p)
        pages.append(QString::number(p));
    if (last < pageCount)
        pages.append(QStringLiteral("...."));
    return pages;
}

QString PageListDocument(const QStringList &pages)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const QString &page : pages)
        writer.writeTextElement(QStringLiteral("ITEM"), page);
    writer.writeEndElement();
    return text;
}
