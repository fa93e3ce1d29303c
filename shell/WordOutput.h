#pragma once
// Word output: fills .docx/.dotx templates from the reply of a Word data request (the WORD
// document of GRID elements) at their bookmarks, and saves the result as
// Temporary/<template>-<n>.docx, opened with the desktop's program.
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <functional>

namespace office {
class DocxFiller;
}

// What one output needs around it: the program folder and the opening of the written file.
struct WordOutputContext {
    QString programDir;
    std::function<bool(const QString &path)> openFile; // empty: the desktop's program
    QString writtenPath;                               // out: the file of the last top-level grid
    QString errorText;                                 // out: why the output stopped
    QStringList changedFields; // out: columns whose values lost characters the data could not carry
};

// The template to fill for a DOT name: a binary .dot cannot be filled here, so x.dot takes the
// x.dotx or x.docx beside it.
QString WordTemplatePath(const QString &programDir, const QString &dot);

// Fills one GRID (pair list "column[:bookmark];..."). With a template path a new document is made
// from it (top level: interactive, saved and opened; nested: each record's copy appended to
// outer); without one the outer document is filled. False, with context.errorText, when the
// output stops (a template that cannot be read, a missing bookmark or table).
bool ExportToWord(const QString &pairs, const QString &templatePath, const QDomElement &grid, bool interactive,
                  office::DocxFiller *outer, WordOutputContext &context);
// Fills the nested GRID elements of a record's CTRL element into document.
bool ExportWordGrids(const QDomElement &ctrl, office::DocxFiller *document, WordOutputContext &context);
// The top level: every GRID of the reply whose DOT is not empty.
bool ExportWordReply(const QString &replyXml, WordOutputContext &context);
