#pragma once
// A quick reader of record-set reply documents as the data service writes them: elements,
// attributes in quotes, character data with the predefined entities and character references,
// nothing else. It reads a level of thousands of rows several times faster than the stream
// reader. Anything outside that plain form (a declaration, a comment, CDATA, raw line breaks that
// a reader would normalise, characters a reader would refuse or convert, a name it might not
// take, a malformed document) makes it give up, and the caller reads the document with the
// stream reader, which gives the same result or reports the fault.
#include "controls/RecordRows.h"

// True when the document is plain and was read whole; false leaves columns and rows undefined.
bool ReadPlainRecordRows(QStringView xml, QList<DataReplyColumn> *columns, QList<RecordRow> *rows);
