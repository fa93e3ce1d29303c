#pragma once
// Builds a record-set document element by element: root DATA, FIELD with the columns, then rows
// of cells named by the columns' document names. The text is written directly, character for
// character as QXmlStreamWriter writes it, because a reply of thousands of rows spends most of its
// time in the writer's per-element work.
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

class CADORecordset;

// Closes every open element and returns the text, without the writer's closing line break.
QString EndXmlDocument(QXmlStreamWriter &writer, QString &text);

class CGetData;

class DataDocument {
public:
    DataDocument();

    // FIELD with one COL per column (document name, TYPE, ATTR); remembers the names.
    void WriteFields(CADORecordset &recordset);
    const QStringList &ColumnNames() const { return m_names; }

    void BeginRow();
    void RowAttribute(const QString &name, const QString &value);
    void Cell(int column, const QString &text);
    // An empty cell whose value travels as the reply's next buffer; bytes empty gives BufIndex -1
    // and no buffer.
    void BufferCell(int column, const QByteArray &bytes, CGetData &reply);
    void EndRow();

    // Characters written so far.
    qsizetype Length() const { return m_text.size(); }

    // Closes the document and returns its text.
    QString Finish();

private:
    // "<name", left open for attributes.
    void startElement(const QString &name);
    void attribute(QStringView name, QStringView value);
    // ">" of an open start tag before content.
    void closeStartTag();
    // "/>" of an open start tag, or the end tag.
    void endElement();

    QString m_text;
    QStringList m_open; // the open elements, innermost last
    bool m_startTagOpen = false;
    QStringList m_names;
};
