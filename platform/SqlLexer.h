#pragma once
// Where each character of an SQL text stands, read with the lexical rules of one of our two
// engines: in code, inside a string or a quoted name of one of the engine's forms, or inside a
// comment. Everything that decides whether a character is code (the normaliser, the statement
// splitter, the filler of values) reads the text through this one scanner, so that they all agree
// with the engine that runs it.
#include <QList>
#include <QString>

namespace platform {

enum class SqlDialect { Sqlite, Postgres };

enum class SqlPlace : unsigned char {
    Code,
    String,       // '...', a doubled quote inside
    EscapeString, // PostgreSQL E'...': backslash escapes as well as doubled quotes
    DollarString, // PostgreSQL $$...$$ and $tag$...$tag$
    OtherString,  // X'...' (SQLite blobs, PostgreSQL hex bits), B'...', U&'...'
    QuotedName,   // "...", a doubled quote inside (U&"..." on PostgreSQL)
    BracketName,  // [...]: a name on SQLite, made a name by the normaliser on PostgreSQL
    BacktickName, // `...` on SQLite
    LineComment,  // -- to the end of the line
    BlockComment, // /* */, nested on PostgreSQL
};

// The place of every character of sql; a token's delimiters (quotes, comment marks) belong to it.
// An unterminated string, name or comment runs to the end of the text.
QList<SqlPlace> SqlPlaces(const QString &sql, SqlDialect dialect);

// Whether c continues a bare word (a name, a keyword or a number) for the engines: letters,
// digits, "_", "$" and every character above U+007F.
bool IsSqlWordChar(QChar c);

} // namespace platform
