#pragma once
// The reason of a failure as a clerk is told it: a database's refusal that the data service passes
// on (FormatDbErrorText: code, source, description and statement, for the designer) is read for
// its description, which is said in the user's words with the field it concerns. Boxes lead with
// it; the engine's text follows.
#include <QString>

// The plain reason of a text that holds a database's refusal; empty when it holds none.
QString PlainDbReason(const QString &message);
// The text of a failure box: the plain reason first when the message holds a refusal, then
// "详细信息(供设计者参考):" and the message as it was; else the message itself.
QString PlainReasonFirst(const QString &message);
