#pragma once
// Builds a record-set document element by element: root DATA, FIELD with the columns, then rows
// of cells named by the columns' document names.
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

    // Closes the document and returns its text.
    QString Finish();

private:
    QString m_text;
    QXmlStreamWriter m_writer;
    QStringList m_names;
};
