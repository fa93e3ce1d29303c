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
    int rowCount() const { return m_rows; }

    // Rows are added in order: startRow, then each column's cell in turn (its text appended to
    // cellText(), then endCell; or leaveCell for a column the row leaves out).
    void reserve(int rows, qsizetype textBytes);
    void startRow(int sheetRow);
    QByteArray &cellText() { return m_blocks.back().text; }
    // False when the cell's text holds a character the import document cannot carry (a control
    // character, IsXmlCarriable): the text is kept as it is, and the producer refuses the rows
    // naming the cell (UncarriableCharacter) rather than send them without it.
    bool endCell();
    void leaveCell();
    // Takes the rows of a table of the same columns after these, without copying their texts
    // (parts of a sheet read side by side).
    void append(ImportTable &&rows);

    int sheetRow(int row) const;
    QByteArrayView cell(int row, int column) const;
    bool held(int row, int column) const;

private:
    // Rows kept together: their sheet rows, their cells' texts in one block and where each
    // cell's text ends in it, and the cells left out (empty while no row leaves any out).
    struct Block {
        int firstRow = 0;
        std::vector<int> sheetRows;
        QByteArray text;
        std::vector<quint32> ends;
        std::vector<bool> left;
    };
    const Block &blockOf(int row) const;

    QStringList m_columns;
    std::vector<Block> m_blocks;
    int m_rows = 0;
};

// The first character of the UTF-8 text XML cannot carry, as "U+0001"; empty when it has none.
QString UncarriableCharacter(QByteArrayView utf8);

// The import document of the table (texts escaped as stored texts are, so that a carriage
// return comes back as it was sent).
QString ImportDocumentText(const ImportTable &table);
// The import document, in UTF-8, of the rows from first on up to the row that brings it to
// maxBytes or past (at least one row while there are rows; the document of no rows when first is
// the end); *next receives the row after the last one written.
QByteArray ImportDocumentPart(const ImportTable &table, int first, qsizetype maxBytes, int *next);
// Reads an import document; false when the text is no well-formed document. A ROW's SHEETROW
// names its row of the sheet (without it rows count from 1); of two elements of one column the
// first counts, elements of no column are passed over. A document nested too deep or with too
// many attributes on one element (XmlShapeRefusal) is refused before it is read; *why (when
// given) says why a document is refused, and for one that is not well-formed (a control character
// in a cell) the sheet row and column where the reader stopped.
bool ReadImportDocument(const QString &text, ImportTable *table, QString *why = nullptr);
bool ReadImportDocument(const QByteArray &utf8, ImportTable *table, QString *why = nullptr);
