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

QString columnValue(const QDomElement &row, const QString &column)
{
    return row.firstChildElement(QStringLiteral("COL")).firstChildElement(column).text();
}

bool stop(WordOutputContext &context, const QString &text)
{
    context.errorText = text;
    return false;
}

} // namespace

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
    for (QDomElement grid = ctrl.firstChildElement(QStringLiteral("GRID")); !grid.isNull();
         grid = grid.nextSiblingElement(QStringLiteral("GRID"))) {
        const QString dot = grid.attribute(QStringLiteral("DOT"));
        const QString path = dot.isEmpty() ? QString() : WordTemplatePath(context.programDir, dot);
        if (!ExportToWord(grid.attribute(QStringLiteral("FIELD")), path, grid, false, document, context))
            return false;
    }
    return true;
}

bool ExportToWord(const QString &pairs, const QString &templatePath, const QDomElement &grid, bool interactive,
                  office::DocxFiller *outer, WordOutputContext &context)
{
    office::DocxFiller own;
    office::DocxFiller *document = outer;
    if (!templatePath.isEmpty()) {
        if (!own.open(templatePath))
            return stop(context, own.errorText());
        document = &own;
    }
    if (!document)
        return true;
    const int count = grid.attribute(QStringLiteral("RCNT")).toInt();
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
                if (!own.open(templatePath))
                    return stop(context, own.errorText());
            }
            if (interactive)
                break;
        }
    } else if (split == 1) {
        for (const WordPair &pair : list) {
            if (count > 1 && !document->splitBookmarkCell(pair.bookmark, count))
                return stop(context, document->errorText());
            int offset = 0;
            for (const QDomElement &row : std::as_const(rows)) {
                if (!row.firstChildElement(QStringLiteral("COL")).isNull()) {
                    if (!document->setCellTextBelow(pair.bookmark, offset, columnValue(row, pair.column)))
                        return stop(context, document->errorText());
                    ++offset;
                }
                const QDomElement ctrl = row.firstChildElement(QStringLiteral("CTRL"));
                if (!ctrl.isNull() && !ExportWordGrids(ctrl, document, context))
                    return false;
            }
        }
    }

    if (interactive && document == &own) {
        // Saved as Temporary/<template>-<n>.docx and shown.
        QDir folder(QDir(context.programDir).filePath(QStringLiteral("Temporary")));
        folder.mkpath(QStringLiteral("."));
        const QString stem = QFileInfo(templatePath).completeBaseName();
        QString path;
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
