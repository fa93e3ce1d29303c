#include "data/CRuntimeClass.h"

#include "data/CBuffer.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/COleFile.h"
#include "data/CSendData.h"

#include <cstring>

namespace {

// The record classes a reader may create by name. The entries are constant-initialised, so the
// table is complete before any code of the program runs.
const CRuntimeClass *const kRegisteredClasses[] = {
    &CSendData::classCSendData,
    &CGetData::classCGetData,
    &CBuffer::classCBuffer,
    &COleFile::classCOleFile,
    &CDlgFile1::classCDlgFile1,
};

} // namespace

const CRuntimeClass *CRuntimeClass::FromName(QByteArrayView className)
{
    if (className.size() > kMaxClassNameLength)
        return nullptr;
    for (const CRuntimeClass *runtimeClass : kRegisteredClasses) {
        const auto length = qsizetype(std::strlen(runtimeClass->m_lpszClassName));
        if (length == className.size()
            && std::memcmp(runtimeClass->m_lpszClassName, className.data(), length) == 0)
            return runtimeClass;
    }
    return nullptr;
}
