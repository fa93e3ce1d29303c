#pragma once
// The kinds of value SQLite's compiled program of a statement gives its parameters, read from
// the program as EXPLAIN lists it: each value is followed from where it is loaded through every
// copy, branch (coalesce, case), function, comparison, record and temporary table to what it
// meets there (a column's declared type, a constant, a function's argument or result, an
// arithmetic operator). PostgreSQL's rule for a parameter decides: the type of what it is compared
// with, combined with, stored into or passed to; a text constant (an untyped literal to
// PostgreSQL) counts only where nothing else types the place and must then read as the type.
#include "platform/DesignedValue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace adodb {

// One instruction as EXPLAIN lists it.
struct ProgramOp {
    int address = 0;
    QByteArray code;
    int p1 = 0;
    int p2 = 0;
    int p3 = 0;
    QByteArray p4;
    int p5 = 0;
};

// What a b-tree a cursor opens holds: a table's or an index's columns, in the order the program
// reads them, each with its declared type ("INTEGER" for a row id).
struct CursorSource {
    enum Kind { Unknown, Table, Index };
    Kind kind = Unknown;
    QStringList names;         // "T.C"
    QStringList declaredTypes; // the same positions
};
// The source of the b-tree at the root page of a database (0 main, 1 temp, then attached files).
using CursorSources = std::function<CursorSource(int database, int rootPage)>;

// What the program gives one parameter.
struct ParameterKind {
    ValueKind kind = ValueKind::Free;
    // Parameters of one group are compared or combined only with one another (and with nothing
    // that has a type): PostgreSQL reads them all as texts.
    int group = -1;
    QString place; // the column or function that typed the place, for messages
};

// The kind of each parameter (index 0 is parameter 1) of the main program ops (a trigger's
// program that EXPLAIN lists after it is not read); a parameter the program never loads is Free.
// bound gives the kinds of the values bound with a type of their own (a record's number or date
// field), which type what they meet as a column would; Free for the others.
std::vector<ParameterKind> ProgramParameterKinds(const QList<ProgramOp> &ops, int parameterCount,
                                                 const CursorSources &sources,
                                                 const std::vector<ValueKind> &bound = {});

} // namespace adodb
