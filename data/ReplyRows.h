#pragma once
// Reading the ROW records of a record-set reply document (root DATA) together with the reply's
// buffers, for code that takes whole rows: each cell's text and, for a binary cell, the index of
// the reply buffer that carries its bytes.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class CGetData;

struct ReplyCell {
    QString text;
    QString bufIndex; // the BufIndex attribute, empty when absent
};

// Element name as written -> its first cell in the row.
using ReplyRow = QHash<QString, ReplyCell>;

// The ROW children of the document's root, in order. False (rows emptied) when the text is not a
// well-formed document.
bool ReadReplyRows(const QString &xml, QList<ReplyRow> *rows);

// The bytes of the reply buffer a BufIndex text names; null when the text is empty or no number,
// names no buffer of the reply, or the buffer holds no bytes.
const QByteArray *ReplyBufferBytes(const CGetData &reply, const QString &bufIndex);

// The rows of a DATA document as texts only: upper-case element name -> text, one map per ROW
// (rows read up to a malformed part are kept).
QList<QHash<QString, QString>> ReplyTextRows(const QString &xml);
