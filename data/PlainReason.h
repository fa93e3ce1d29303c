#pragma once
// The reason of a failure as a clerk is told it: a database's refusal that the data service passes
// on (FormatDbErrorText: code, source, description and statement, for the designer) is read for
// its description, which is said in the user's words with the field it concerns. Boxes lead with
// it; the engine's text follows.
#include <QString>

// The plain reason of a text that holds a database's refusal; empty when it holds none.
QString PlainDbReason(const QString &message);
// The text of a failure box: what the message says before the engine's text (which list, which
// row), the plain reason, then "详细信息(供设计者参考):" and the engine's text; a message without a
// refusal of an engine as it is.
QString PlainReasonFirst(const QString &message);
