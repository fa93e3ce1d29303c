#pragma once
// Where each character of a JavaScript expression stands: in code, inside a string, inside the
// text of a template literal (a "${...}" inside one is code again), inside a regular-expression
// literal or inside a comment. The script filler decides with it where a value's name goes.
// JavaScript reads a "/" as a division or as the start of a regular expression by the syntax
// around it; where that cannot be told from the tokens before it (after the "}" of a block that
// may be an object, after a ")" or "}" whose opening is not in the text), the rest of the text is
// Undecided.
#include <QList>
#include <QString>

enum class ScriptPlace : unsigned char {
    Code,
    String,       // '...' and "...", backslash escapes
    TemplateText, // the text of `...`, outside its ${...}
    Regex,        // /.../flags, where a regular expression can stand
    LineComment,
    BlockComment,
    Undecided, // after a "/" that may be a division or a regular expression
};

// The place of every character of script; a token's delimiters belong to it. An unterminated
// string, template, expression or comment runs to the end of the text.
QList<ScriptPlace> ScriptPlaces(const QString &script);
