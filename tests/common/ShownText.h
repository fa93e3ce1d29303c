#pragma once
// The text a label draws, for tests that check what the user sees rather than a setting: a label
// that reads its text as markup, or lets it be selected, draws the document it builds from the
// text (markup drawn, entities resolved, a line break as "\n"); any other draws its text as it is.
#include <QLabel>
#include <QTextDocument>

inline QString ShownText(const QLabel *label)
{
    label->sizeHint(); // lays the text out, which builds the document from it
    if (const auto *document = label->findChild<QTextDocument *>())
        return document->toPlainText();
    return label->text();
}
