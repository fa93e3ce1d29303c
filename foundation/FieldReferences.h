#pragma once
// "?name" and "~name" references of a text whose names are the fields of a record (a
// text-message rule), read as the filler reads them (foundation/ReferenceNames): the name is the
// run of name characters after the marker, or its longest start that names a field when Chinese
// text follows it ("?姓名您好"); field names compare without regard to case.
#include <QString>
#include <QStringList>

// The references of text that name no field, as written: the marker and the name characters
// after it ("?客户名称"), each once, in order. A marker not followed by a name character is no
// reference.
QStringList UnmatchedFieldReferences(const QString &text, const QStringList &fields);
