#pragma once
// Where the name of a "?name" or "~name" reference ends. The name is the run of name characters
// after the marker; when nothing has that name, the longest start of the run that names a field
// or control is the name, so that a name may be followed at once by Chinese text ("?NAME已登记",
// "~NOTE。", "?客户1号"). A run is cut only where a character beyond ASCII meets its neighbour:
// Latin letters, digits and ":" stay one name ("?Grid0:Name", "?ID2").
#include "foundation/SafeLiteral.h"

#include <QString>
#include <QStringList>

#include <optional>

// The longest shorter name tried: a field or control is named in far fewer characters, and a
// reference written as a long run of Chinese text costs its length times this many characters to
// look up, not its length squared.
constexpr qsizetype kMaxShorterReferenceName = 128;

// The shorter names that the run may stand for, longest first, none longer than
// kMaxShorterReferenceName; empty for a run that cannot be cut.
QStringList ShorterReferenceNames(const QString &run);

// The value of a reference whose run of name characters is run: the whole run's, else that of the
// longest shorter name with a value. *length gets the length of the name that has it.
std::optional<QString> FindReferenceValue(const QString &run, const ReferenceLookup &lookup,
                                          qsizetype *length);
