#pragma once
// The workbook format's escapes in cell texts: a character XML cannot carry (a carriage return,
// a control character) is written as _xHHHH_ (four hex digits of its UTF-16 code), and a text
// that holds such a sequence itself has its underscore written as _x005F_.
#include <QByteArrayView>
#include <QString>

namespace office {

// Whether the text holds an _xHHHH_ sequence (a reader must decode it).
bool HasXlsxEscape(QStringView text);
bool HasXlsxEscape(QByteArrayView utf8);
// The text with every _xHHHH_ replaced by its character, left to right.
QString DecodeXlsxEscapes(QStringView text);
// The text with the underscore of every _xHHHH_ it holds written as _x005F_, so that a reader
// decoding it gives the text back.
QString ProtectXlsxEscapes(const QString &text);

} // namespace office
