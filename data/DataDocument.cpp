/*
 * Writes a record set as XML straight into one string. The constructor opens DATA; WriteFields
 * then writes the columns and keeps their names, which Cell and BufferCell look up by column
 * index, so it must run before the first cell. A start tag stays open until a child, content or
 * its end arrives, and the list of open elements supplies the names of the end tags.
 */
#include "data/DataDocument.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/ReplyDocuments.h"
#include "data/XmlEscape.h"

DataDocument::DataDocument()
{
    startElement(QStringLiteral("DATA"));
}

void DataDocument::startElement(const QString &name)
{
    closeStartTag();
    m_text.append(u'<');
    m_text.append(name);
    m_open.append(name);
    m_startTagOpen = true;
}

void DataDocument::attribute(QStringView name, QStringView value)
{
    // Needs an open start tag: the text is simply appended, so after a cell it would land in the
    // row's content.
    m_text.append(u' ');
    m_text.append(name);
    m_text.append(QLatin1StringView("=\""));
    AppendXmlEscaped(m_text, value, XmlEscaping::Attribute);
    m_text.append(u'"');
}

void DataDocument::closeStartTag()
{
    if (!m_startTagOpen)
        return;
    m_text.append(u'>');
    m_startTagOpen = false;
}

void DataDocument::endElement()
{
    if (m_open.isEmpty())
        return;
    // An element that got no content closes itself, as a row without cells does.
    if (m_startTagOpen) {
        m_text.append(QLatin1StringView("/>"));
        m_startTagOpen = false;
    } else {
        m_text.append(QLatin1StringView("</"));
        m_text.append(m_open.constLast());
        m_text.append(u'>');
    }
    m_open.removeLast();
}

void DataDocument::WriteFields(CADORecordset &recordset)
{
    m_names.clear();
    startElement(QStringLiteral("FIELD"));
    // A record set that is not open gives an empty FIELD and no names.
    const int count = recordset.IsOpen() ? recordset.GetFieldCount() : 0;
    for (int i = 0; i < count; ++i) {
        DbFieldInfo info{};
        recordset.GetFieldInfo(i, &info);
        const QString name = ReplyColumnName(recordset, i);
        m_names.append(name);
        startElement(QStringLiteral("COL"));
        attribute(u"TYPE", QString::number(info.m_nType));
        attribute(u"ATTR", QString::number(info.m_lAttributes));
        closeStartTag();
        AppendXmlEscaped(m_text, name, XmlEscaping::Characters);
        endElement();
    }
    endElement();
}

void DataDocument::BeginRow()
{
    startElement(QStringLiteral("ROW"));
}

void DataDocument::RowAttribute(const QString &name, const QString &value)
{
    attribute(name, value);
}

void DataDocument::Cell(int column, const QString &text)
{
    // Line breaks "\r\n" of stored texts travel unchanged.
    closeStartTag();
    const QString &name = m_names.at(column);
    m_text.append(u'<');
    m_text.append(name);
    m_text.append(u'>');
    AppendXmlEscaped(m_text, text, XmlEscaping::StoredText);
    m_text.append(QLatin1StringView("</"));
    m_text.append(name);
    m_text.append(u'>');
}

void DataDocument::BufferCell(int column, const QByteArray &bytes, CGetData &reply)
{
    int index = -1;
    if (!bytes.isEmpty()) {
        // The index is the buffer's place in the reply: with two buffers there already, this one
        // gets 2.
        index = int(reply.Buffers.size());
        reply.Buffers.push_back(std::make_unique<CBuffer>(bytes));
    }
    startElement(m_names.at(column));
    attribute(u"BufIndex", QString::number(index));
    endElement();
}

void DataDocument::EndRow()
{
    endElement();
}

QString DataDocument::Finish()
{
    while (!m_open.isEmpty())
        endElement();
    return m_text;
}

QString EndXmlDocument(QXmlStreamWriter &writer, QString &text)
{
    writer.writeEndDocument();
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}
