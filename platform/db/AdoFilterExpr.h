#pragma once
// ADO's Filter text parsed once into a small tree, read by the client cursor (a predicate over its
// rows) and by the data service (an SQL condition, so that the engine filters and pages).
// Grammar: clauses "field op value" joined by AND / OR, with parentheses; field is a name or
// [name]; op is one of = < > <= >= <> LIKE (and IS [NOT] NULL); values are 'text' or "text"
// (quotes doubled), #date#, numbers or NULL.
#include "platform/db/DbDriver.h"

#include <QDateTime>

#include <vector>

namespace adodb {

struct AdoFilterExpr {
    // An Or node stands for the whole text and for each parenthesised part, even with a single
    // member, so that a translation keeps the text's grouping; And nodes have two or more members.
    enum Kind { Or, And, Clause };
    // "field = NULL" and "field <> NULL" are read as IsNull and IsNotNull.
    enum Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like, IsNull, IsNotNull };
    enum ValueKind { NoValue, Text, Number, Date, Null };

    // The deepest nesting of parentheses a text may hold; a deeper one is refused
    // (ThrowFilterTooDeep).
    static constexpr int kMaxDepth = 100;

    Kind kind = Clause;
    std::vector<AdoFilterExpr> members; // Or, And

    // Clause
    int column = -1; // index into the columns the text was parsed against
    Op op = Equal;
    ValueKind valueKind = NoValue; // NoValue for IsNull / IsNotNull
    QVariant value;                // QString, double, QDateTime or DbNull(), after valueKind

    // Parses the filter against the columns (names without regard to case); throws DbError for
    // a text ADO would refuse.
    static AdoFilterExpr parse(const QString &filter, const QList<ColumnDesc> &columns);
};

// The operator as the filter text writes it: "=", "<>", "<", ">", "<=", ">=".
QString ComparisonText(AdoFilterExpr::Op op);

// The refusal of a text nested deeper than AdoFilterExpr::kMaxDepth, which says so.
[[noreturn]] void ThrowFilterTooDeep();

// The error ADO raises for a filter or sort text it refuses.
[[noreturn]] void ThrowBadFilterArguments();

} // namespace adodb
