#pragma once
// Base64 text (standard alphabet, "=" padding, no line breaks) for bytes and for texts in the
// ANSI code page (GBK).
#include <QByteArray>
#include <QString>

// Base64 text of the bytes; no bytes give an empty text.
QString EncodeBase64(const QByteArray &bytes);
// The bytes of a Base64 text. The text is taken in the ANSI code page; every character outside
// the alphabet ("=", blanks, line breaks, anything else) is skipped. A last group of two or three
// valid characters gives one or two bytes, a single one none. Empty for an empty text.
QByteArray DecodeBase64(const QString &text);
// Whether the text is Base64 exactly as EncodeBase64 writes it: the standard alphabet in groups
// of four, "=" only to pad the last group, the padded group's unused bits zero, nothing else (no
// blanks, no line breaks). A binary column takes a text only in this form.
bool IsStrictBase64(QStringView text);
// Base64 of the text's ANSI bytes followed by two zero bytes; an empty text gives an empty text.
QString TextToBase64(const QString &text);
