#pragma once
// Fills .docx and .dotx templates at their bookmarks: a bookmark's text, a table cell split into
// rows below a bookmark's cell, the body of another filled document appended; the result is
// saved as a .docx. The document part is refused when it carries a DOCTYPE, is malformed, or is
// nested or has attributes past the bound of the program's documents (XmlShapeBound).
#include "platform/office/ZipReader.h"

#include <QDomDocument>
#include <QString>

namespace office {

class DocxFiller {
public:
    bool open(const QString &templatePath);
    // The bookmark's content becomes the text; false when the document has no such bookmark.
    bool setBookmarkText(const QString &bookmark, const QString &text);
    // Splits the bookmark's cell into rows rows of the table. A cell that is not merged downwards
    // gets its row repeated below, the bookmark's cell of each copy empty and the row's other
    // cells merged downwards; a cell merged downwards over rows (the row of another bookmark that
    // was split) is split along them. So every bookmark of one row, split alike, fills the same
    // rows: one record per table row.
    bool splitBookmarkCell(const QString &bookmark, int rows);
    // The text of the cell offset rows below the bookmark's cell, in its column. With span, that
    // cell and the span - 1 cells below it become one cell merged downwards (one cell alone for
    // a span of 1): a record beside the rows of its nested records.
    bool setCellTextBelow(const QString &bookmark, int offset, const QString &text, int span = 0);
    // Whether the bookmark is in a table's cell.
    bool bookmarkInTable(const QString &bookmark) { return !bookmarkCell(bookmark).isNull(); }
    // Appends the body of another filled document at the end of this one.
    void appendBody(const DocxFiller &other);
    // Saves as a .docx (written beside and renamed when complete).
    bool save(const QString &path);
    QString documentXml() const { return m_document.toString(-1); }
    QString errorText() const { return m_error; }

private:
    QDomElement bookmarkStart(const QString &bookmark);
    QDomElement bookmarkCell(const QString &bookmark);
    bool fail(const QString &text);

    QString m_templatePath;
    QDomDocument m_document;
    QString m_error;
};

} // namespace office
