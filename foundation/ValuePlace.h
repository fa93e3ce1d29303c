#pragma once
// What literal a designer meant by writing a "?name" where he did in the code of a statement: the
// same reading on both engines, from the code around the name.
#include <QString>

#include <functional>

struct ValuePlace {
    enum Kind : unsigned char {
        Number,        // next to arithmetic, compared with a number or a numeric expression, in
                       // a numeric function, in LIMIT/OFFSET: a number, or refused
        NumberIfReads, // beside a number literal in coalesce/greatest/least/nullif/ifnull: a
                       // number where the value reads as one, else as written
        Text,          // compared with, listed or joined with a text literal: a text
        Peer,          // compared with another reference (peer: where its marker stands)
        Column,        // anything else (compared with or stored into a column): the engine reads
                       // it as the column's type
    };
    Kind kind = Column;
    qsizetype peer = -1;
};

// The place of the reference text[at, end); code says whether the character at a position is code
// (not inside a string or comment).
ValuePlace ReadValuePlace(const QString &text, qsizetype at, qsizetype end,
                          const std::function<bool(qsizetype)> &code);
