#pragma once
// Inputs shared by the benchmarks of the codec: text of the program's words, and random bytes.
#include <QByteArray>
#include <QRandomGenerator>

#include <iterator>

// Words of statements, documents and dates in random order: compresses about 5-fold.
inline QByteArray TextData(qsizetype bytes)
{
    QRandomGenerator random(42);
    static const char *const words[] = {"select ", "from ", "where ", "ModelID", " = ", "'",
                                        "<ITEM KEY=\"", "\">", "</ITEM>", "\r\n", "宋体", "数据",
                                        "0", "1", "2", "3", "2026-01-01 ", "Contents", " and "};
    QByteArray data;
    data.reserve(bytes + 32);
    while (data.size() < bytes)
        data += words[random.bounded(int(std::size(words)))];
    data.truncate(bytes);
    return data;
}

// Bytes that do not compress.
inline QByteArray RandomData(qsizetype bytes)
{
    QRandomGenerator random(7);
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &byte : data)
        byte = char(random.bounded(256));
    return data;
}
