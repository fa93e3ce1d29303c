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
// Base64 of the text's ANSI bytes followed by two zero bytes; an empty text gives an empty text.
QString TextToBase64(const QString &text);
