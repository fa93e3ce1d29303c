#pragma once
// "?name" and "~name" references of a text whose names are the fields of a record (a
// text-message rule): a name ends where the longest field name that the text after the marker
// begins with ends, without regard to case, so that text, Chinese text too, may follow a name
// directly ("?姓名您好").
#include <QString>
#include <QStringList>

// The length of the longest field name that text begins with at position from; 0 for none.
qsizetype LongestFieldAt(const QString &text, qsizetype from, const QStringList &fields);

// The references of text that begin with no field name, as written: the marker and the name
// characters after it ("?客户名称"), each once, in order. A marker not followed by a name
// character is no reference.
QStringList UnmatchedFieldReferences(const QString &text, const QStringList &fields);
