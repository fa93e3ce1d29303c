/*
 * Carries a byte block through an archive, using one method for both directions.
 */
#include "data/CBuffer.h"

#include "data/CArchive.h"

#include <climits>

const CRuntimeClass CBuffer::classCBuffer = {"CBuffer", 1, [] () -> CObject * { return new CBuffer; }};

void CBuffer::Serialize(CArchive &ar)
{
    if (ar.IsStoring()) {
        // Checked before the length goes out, since Length() would cut a larger size to int.
        if (Data.size() > INT_MAX)
            throw CArchiveException(CArchiveException::genericException);
        ar.WriteInt(Length());
        ar.Write(Data);
    } else {
        Data = ar.ReadBytes(ar.ReadInt());
    }
}
