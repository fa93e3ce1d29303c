#pragma once
// The rows of a spreadsheet import as REQ_IMPORT_ROWS carries them: the grid field of each
// column, and per row the sheet row it was read from and a text per column (UTF-8, kept in one
// block), or none where the row leaves the column out. In the program the request carries the
// table itself; on the wire, and for a request that comes without it, it is the import document:
//   <Contents><FIELD><COL>name</COL>...</FIELD><ROW SHEETROW="n"><name>text</name>...</ROW>...</Contents>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

class ImportTable {
public:
    explicit ImportTable(const QStringList &columns = {});

    const QStringList &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_sheetRows.size()); }

    // Rows are added in order: startRow, then each column's cell in turn (its text appended to
    // cellText(), then endCell; or leaveCell for a column the row leaves out).
    void reserve(int rows, qsizetype textBytes);
    void startRow(int sheetRow);
    QByteArray &cellText() { return m_text; }
    // Characters XML cannot carry are left out of the cell, as on the wire (XmlCarriableText).
    void endCell();
    void leaveCell();

    int sheetRow(int row) const { return m_sheetRows[std::size_t(row)]; }
    QByteArrayView cell(int row, int column) const;
    bool held(int row, int column) const;

private:
    QStringList m_columns;
    std::vector<int> m_sheetRows;
    QByteArray m_text;
    std::vector<quint32> m_ends;  // where each cell's text ends in m_text, row by row
    std::vector<bool> m_left;     // the cells left out (empty while no row leaves any out)
};

// The import document of the table (texts escaped as stored texts are, so that a carriage
// return comes back as it was sent).
QString ImportDocumentText(const ImportTable &table);
// Reads an import document; false when the text is no well-formed document. A ROW's SHEETROW
// names its row of the sheet (without it rows count from 1); of two elements of one column the
// first counts, elements of no column are passed over.
bool ReadImportDocument(const QString &text, ImportTable *table);
