/*
 * Fills document templates with the records of an XML reply and saves one file for each top-level
 * grid that names a template. ExportWordReply walks the grids and ExportToWord fills each one:
 * SPLIT 0 writes a record's columns to bookmarks, SPLIT 1 lays the records down a table. Both go
 * on into the grids nested in a record's CTRL element, which fill the same document or a template
 * of their own. The first failure leaves its text in the shared context, and false travels back up
 * through the callers.
 */
#include "shell/WordOutput.h"

#include "platform/office/DocxFiller.h"

#include <QDesktopServices>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

struct WordPair {
    QString column;
    QString bookmark;
};

// Turns "name:bm;code" into the pairs (name, bm) and (code, code): without a colon the column name
// serves as the bookmark too. Only the first colon divides, and empty parts from doubled or
// trailing semicolons are dropped.
QList<WordPair> readPairs(const QString &pairs)
{
    QList<WordPair> list;
    for (const QString &pair : pairs.split(u';', Qt::SkipEmptyParts)) {
        const int colon = pair.indexOf(u':');
        if (colon >= 0)
            list.append({pair.left(colon), pair.mid(colon + 1)});
        else
            list.append({pair, pair});
    }
    return list;
}

// A missing COL or column element gives an empty text, because Qt's null elements answer with
// empty results; the bookmark is then given an empty text and the output goes on.
QString columnValue(const QDomElement &row, const QString &column)
{
    return row.firstChildElement(QStringLiteral("COL")).firstChildElement(column).text();
}

bool stop(WordOutputContext &context, const QString &text)
{
    context.errorText = text;
    return false;
}

QList<QDomElement> childGrids(const QDomElement &parent, const QString &tag)
{
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list.append(e);
    return list;
}

// Whether a nested grid fills rows of the enclosing record's table: it has no template of its own,
// fills a table (SPLIT 1) or bookmarks that stand in one (SPLIT 0).
bool fillsRowsOfTable(const QDomElement &grid, office::DocxFiller &document)
{
    if (!grid.attribute(QStringLiteral("DOT")).isEmpty())
        return false;
    const int split = grid.attribute(QStringLiteral("SPLIT")).toInt();
    if (split == 1)
        return true;
    if (split != 0)
        return false;
    const QList<WordPair> pairs = readPairs(grid.attribute(QStringLiteral("FIELD")));
    for (const WordPair &pair : pairs)
        if (!document.bookmarkInTable(pair.bookmark))
            return false;
    // A grid without pairs has no bookmark to prove its place in a table, so it does not count.
    return !pairs.isEmpty();
}

// Declared ahead because recordRows and gridRows call each other, one level of nesting deeper on
// each round.
int gridRows(const QDomElement &grid, office::DocxFiller &document);

// A nested grid: into its own template's copies appended to document, or into document.
bool exportGrid(const QDomElement &grid, office::DocxFiller *document, WordOutputContext &context)
{
    const QString dot = grid.attribute(QStringLiteral("DOT"));
    const QString path = dot.isEmpty() ? QString() : WordTemplatePath(context.programDir, dot);
    return ExportToWord(grid.attribute(QStringLiteral("FIELD")), path, grid, false, document, context);
}

// The table rows a record takes: one, or as many as its nested grids need below it.
int recordRows(const QDomElement &row, office::DocxFiller &document)
{
    // The largest nested grid decides, not the sum, since nested grids share the same rows: grids
    // of 2 and 3 rows give 3. A nested grid without records needs 0, and the record still keeps
    // its one row.
    int rows = 1;
    for (const QDomElement &nested : childGrids(row.firstChildElement(QStringLiteral("CTRL")), QStringLiteral("GRID")))
        if (fillsRowsOfTable(nested, document))
            rows = std::max(rows, gridRows(nested, document));
    return rows;
}

int gridRows(const QDomElement &grid, office::DocxFiller &document)
{
    int rows = 0;
    for (const QDomElement &row : childGrids(grid, QStringLiteral("ROW")))
        rows += recordRows(row, document);
    return rows;
}

// Fills a grid downwards in a table. A grid of its own table (block < 0) splits its bookmarks'
// cells into the rows its records need; a nested grid fills the block of rows its record was
// given, from first on. Each record's values stand in its first row, merged down over the rows of
// its nested records, as a word processor shows a master beside its details.
bool fillTableRows(const QDomElement &grid, office::DocxFiller &document, WordOutputContext &context, int first,
                   int block)
{
    const QList<WordPair> list = readPairs(grid.attribute(QStringLiteral("FIELD")));
    const QList<QDomElement> rows = childGrids(grid, QStringLiteral("ROW"));
    QList<int> heights;
    int total = 0;
    for (const QDomElement &row : rows) {
        heights.append(recordRows(row, document));
        total += heights.last();
    }
    if (block < 0) {
        first = 0;
        block = total;
        // A single row uses the cell that is already there. With no records total is 0 and the
        // bookmarks stay untouched.
        if (total > 1)
            for (const WordPair &pair : list)
                if (!document.splitBookmarkCell(pair.bookmark, total))
                    return stop(context, document.errorText());
    }
    // The table row where the next record begins: with first 0 and heights 2 and 1, the records
    // start at rows 0 and 2, and offset ends at 3.
    int offset = first;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QDomElement &row = rows.at(r);
        for (const WordPair &pair : list)
            if (!document.setCellTextBelow(pair.bookmark, offset, columnValue(row, pair.column), heights.at(r)))
                return stop(context, document.errorText());
        for (const QDomElement &nested :
             childGrids(row.firstChildElement(QStringLiteral("CTRL")), QStringLiteral("GRID"))) {
            // A nested grid in the table gets exactly this record's rows; it does not need more,
            // as recordRows took the largest need for the height. Other nested grids take no part
            // in the row count.
            const bool ok = fillsRowsOfTable(nested, document)
                ? fillTableRows(nested, document, context, offset, heights.at(r))
                : exportGrid(nested, &document, context);
            if (!ok)
                return false;
        }
        offset += heights.at(r);
    }
    // Rows of the block that no record of this grid takes stay empty, as one cell.
    if (total < block && block > 0)
        for (const WordPair &pair : list)
            if (!document.setCellTextBelow(pair.bookmark, first + total, QString(), block - total))
                return stop(context, document.errorText());
    return true;
}

} // namespace

// Backslashes become slashes first, so that a Windows-style path resolves here. x.dotx wins over
// x.docx when both exist; with neither, the .dot path itself comes back and the opening of the
// template decides the outcome.
QString WordTemplatePath(const QString &programDir, const QString &dot)
{
    QString relative = dot;
    relative.replace(u'\\', u'/');
    const QString path = QDir(programDir).filePath(relative);
    if (!path.endsWith(QStringLiteral(".dot"), Qt::CaseInsensitive))
        return path;
    const QString stem = path.left(path.size() - 4);
    for (const QString &extension : {QStringLiteral(".dotx"), QStringLiteral(".docx")})
        if (QFileInfo::exists(stem + extension))
            return stem + extension;
    return path;
}

bool ExportWordGrids(const QDomElement &ctrl, office::DocxFiller *document, WordOutputContext &context)
{
    for (const QDomElement &grid : childGrids(ctrl, QStringLiteral("GRID")))
        if (!exportGrid(grid, document, context))
            return false;
    return true;
}

bool ExportToWord(const QString &pairs, const QString &templatePath, const QDomElement &grid, bool interactive,
                  office::DocxFiller *outer, WordOutputContext &context)
{
    office::DocxFiller own;
    // Points at the document being filled: own when a template was given, else the caller's. The
    // later comparisons with &own tell the two cases apart.
    office::DocxFiller *document = outer;
    if (!templatePath.isEmpty()) {
        if (!own.open(templatePath))
            return stop(context, own.errorText());
        document = &own;
    }
    // Without a template and an outer document there is nothing to fill, which counts as success.
    if (!document)
        return true;
    // A missing SPLIT reads as 0, the bookmark form; values other than 0 and 1 fill nothing.
    const int split = grid.attribute(QStringLiteral("SPLIT")).toInt();
    const QList<WordPair> list = readPairs(pairs);
    QList<QDomElement> rows;
    for (QDomElement row = grid.firstChildElement(QStringLiteral("ROW")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("ROW")))
        rows.append(row);

    if (split == 0) {
        for (const QDomElement &row : std::as_const(rows)) {
            for (const WordPair &pair : list)
                if (!document->setBookmarkText(pair.bookmark, columnValue(row, pair.column)))
                    return stop(context, document->errorText());
            const QDomElement ctrl = row.firstChildElement(QStringLiteral("CTRL"));
            if (!ctrl.isNull() && !ExportWordGrids(ctrl, document, context))
                return false;
            // A nested grid with its own template appends each filled copy to the outer document.
            if (outer && document == &own) {
                outer->appendBody(own);
                // The template is opened again so that the next record starts from unfilled
                // bookmarks, not from this record's values.
                if (!own.open(templatePath))
                    return stop(context, own.errorText());
            }
            // One file is saved for a top-level grid, so in this form only its first record is
            // used.
            if (interactive)
                break;
        }
    } else if (split == 1) {
        if (!fillTableRows(grid, *document, context, 0, -1))
            return false;
    }

    if (interactive && document == &own) {
        // Saved as Temporary/<template>-<n>.docx and shown.
        QDir folder(QDir(context.programDir).filePath(QStringLiteral("Temporary")));
        folder.mkpath(QStringLiteral("."));
        const QString stem = QFileInfo(templatePath).completeBaseName();
        QString path;
        // Counts up to the first free name, so earlier outputs are kept: with x-1.docx and
        // x-2.docx present, n reaches 3 for the name.
        for (int n = 1; path.isEmpty() || QFile::exists(path); ++n)
            path = folder.filePath(QStringLiteral("%1-%2.docx").arg(stem).arg(n));
        if (!own.save(path))
            return stop(context, own.errorText());
        context.writtenPath = path;
        if (context.openFile)
            context.openFile(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    return true;
}

bool ExportWordReply(const QString &replyXml, WordOutputContext &context)
{
    QDomDocument reply;
    if (!reply.setContent(replyXml))
        return stop(context, QStringLiteral("Word数据不是有效的XML"));
    // Taken before any grid is filled, so the caller has the list even when the output stops
    // later.
    context.changedFields =
        reply.documentElement().attribute(QStringLiteral("CHANGED")).split(u';', Qt::SkipEmptyParts);
    for (QDomElement grid = reply.documentElement().firstChildElement(QStringLiteral("GRID")); !grid.isNull();
         grid = grid.nextSiblingElement(QStringLiteral("GRID"))) {
        const QString dot = grid.attribute(QStringLiteral("DOT"));
        if (dot.isEmpty())
            continue;
        if (!ExportToWord(grid.attribute(QStringLiteral("FIELD")), WordTemplatePath(context.programDir, dot), grid,
                          true, nullptr, context))
            return false;
    }
    return true;
}
