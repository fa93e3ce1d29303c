#include "data/DataDocument.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/ReplyDocuments.h"
#include "foundation/XmlItems.h"

DataDocument::DataDocument() : m_writer(&m_text)
{
    m_writer.writeStartElement(QStringLiteral("DATA"));
}

void DataDocument::WriteFields(CADORecordset &recordset)
{
    m_names.clear();
    m_writer.writeStartElement(QStringLiteral("FIELD"));
    const int count = recordset.IsOpen() ? recordset.GetFieldCount() : 0;
    for (int i = 0; i < count; ++i) {
        DbFieldInfo info{};
        recordset.GetFieldInfo(i, &info);
        const QString name = ReplyColumnName(recordset, i);
        m_names.append(name);
        m_writer.writeStartElement(QStringLiteral("COL"));
        m_writer.writeAttribute(QStringLiteral("TYPE"), QString::number(info.m_nType));
        m_writer.writeAttribute(QStringLiteral("ATTR"), QString::number(info.m_lAttributes));
        m_writer.writeCharacters(name);
        m_writer.writeEndElement();
    }
    m_writer.writeEndElement();
}

void DataDocument::BeginRow()
{
    m_writer.writeStartElement(QStringLiteral("ROW"));
}

void DataDocument::RowAttribute(const QString &name, const QString &value)
{
    m_writer.writeAttribute(name, value);
}

void DataDocument::Cell(int column, const QString &text)
{
    // Line breaks "\r\n" of stored texts travel unchanged.
    WriteXmlTextElement(m_writer, m_names.at(column), text);
}

void DataDocument::BufferCell(int column, const QByteArray &bytes, CGetData &reply)
{
    int index = -1;
    if (!bytes.isEmpty()) {
        index = int(reply.Buffers.size());
        reply.Buffers.push_back(std::make_unique<CBuffer>(bytes));
    }
    m_writer.writeStartElement(m_names.at(column));
    m_writer.writeAttribute(QStringLiteral("BufIndex"), QString::number(index));
    m_writer.writeEndElement();
}

void DataDocument::EndRow()
{
    m_writer.writeEndElement();
}

QString DataDocument::Finish()
{
    return EndXmlDocument(m_writer, m_text);
}

QString EndXmlDocument(QXmlStreamWriter &writer, QString &text)
{
    writer.writeEndDocument();
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}
