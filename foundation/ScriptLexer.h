#pragma once
// Where each character of a JavaScript expression stands: in code, inside a string, inside the
// text of a template literal (a "${...}" inside one is code again), inside a regular-expression
// literal or inside a comment. The script filler decides with it how a value goes in.
#include <QList>
#include <QString>

enum class ScriptPlace : unsigned char {
    Code,
    String,       // '...' and "...", backslash escapes
    TemplateText, // the text of `...`, outside its ${...}
    Regex,        // /.../flags, where a regular expression can stand
    LineComment,
    BlockComment,
};

// The place of every character of script; a token's delimiters belong to it. An unterminated
// string, template, expression or comment runs to the end of the text.
QList<ScriptPlace> ScriptPlaces(const QString &script);
