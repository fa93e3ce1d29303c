#pragma once
// What literal a designer meant by writing a "?name" where he did in the code of a statement: the
// same reading on both engines, from the code around the name.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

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

// The brackets of a statement's code, read once in one pass: for each place, the bracket that
// encloses it ("(", and "[" where squares is set; a closing bracket closes the last one open), and
// whether a ";" of code stands between that bracket and the place. code says whether the
// character at a position is code.
class OpenBrackets {
public:
    OpenBrackets(const QString &text, const std::function<bool(qsizetype)> &code, bool squares);
    // The bracket that encloses the place at, or -1 (also when a ";" stands between them).
    qsizetype enclosing(qsizetype at) const
    {
        return m_semicolonSince[std::size_t(at)] ? -1 : m_enclosing[std::size_t(at)];
    }

private:
    std::vector<qsizetype> m_enclosing;
    std::vector<bool> m_semicolonSince;
};

// The places of the references of one text, read with what the text holds around each: its
// brackets are read once for all of them, so a list of many references is read in time that grows
// with its length. code says whether the character at a position is code (not inside a string or
// comment); the text must outlive the reader.
class ValuePlaceReader {
public:
    ValuePlaceReader(const QString &text, std::function<bool(qsizetype)> code);
    ~ValuePlaceReader();
    // The place of the reference text[at, end).
    ValuePlace read(qsizetype at, qsizetype end) const;

private:
    class Reader;
    std::unique_ptr<Reader> m_reader;
};

// The place of one reference text[at, end) (ValuePlaceReader for one reference).
ValuePlace ReadValuePlace(const QString &text, qsizetype at, qsizetype end,
                          const std::function<bool(qsizetype)> &code);
