#pragma once
// The LZARI codec bit for bit as the published algorithm: its binary-tree match search, adaptive
// arithmetic coder and decoder, as the program ran them before its encoder searched matches in
// hash chains and its decoder stopped at the end of its input. Built into the tests and benchmarks
// only, as the reference the program's codec is checked and measured against: the program's
// output must decode with this decoder, and this encoder's output with the program's decoder, to
// the same bytes.
#include <QByteArray>
#include <QByteArrayView>

namespace lzari_reference {

// The compressed form: the length (32-bit little-endian), then the coded bits.
QByteArray Compress(QByteArrayView input);
// The same, every byte coded as a literal: the format's densest form of a repeated byte (the
// largest expansion per input byte a stream can ask of a decoder).
QByteArray CompressLiteralsOnly(QByteArrayView input);
// Expands to the announced length, bits past the end of the input read as 0; false for fewer
// than 4 bytes or a length over maxLength.
bool Expand(QByteArrayView input, QByteArray *output, qint64 maxLength = qint64(256) << 20);

} // namespace lzari_reference
