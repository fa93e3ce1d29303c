#pragma once
// The failure of reading or writing an archive, with the text the user is told.
#include <QString>

class CArchiveException
{
public:
    enum Cause {
        genericException, // an over-long length of a text or a block
        endOfFile,        // the data ends before the record does
        badIndex,         // a class or object number that was not assigned yet
        badClass,         // a class name that is not registered, or not the one expected
        badSchema,        // a schema other than the class's
        memoryException,  // memory exhausted
    };

    explicit CArchiveException(Cause cause) : m_cause(cause) {}

    Cause m_cause;

    // The error text for an archive read from memory, which has no file name.
    QString ErrorText() const;
};
