#include "data/CRuntimeClass.h"

#include "data/CBuffer.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/COleFile.h"
#include "data/CSendData.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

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

// Classes added by Register. Readers take the published count without a lock: a slot is
// written before the count that covers it.
std::array<const CRuntimeClass *, 16> g_addedClasses{};
std::atomic<std::size_t> g_addedCount{0};
std::mutex g_registerMutex;

bool hasName(const CRuntimeClass *runtimeClass, QByteArrayView className)
{
    const auto length = qsizetype(std::strlen(runtimeClass->m_lpszClassName));
    return length == className.size()
        && std::memcmp(runtimeClass->m_lpszClassName, className.data(), length) == 0;
}

} // namespace

const CRuntimeClass *CRuntimeClass::FromName(QByteArrayView className)
{
    if (className.size() > kMaxClassNameLength)
        return nullptr;
    for (const CRuntimeClass *runtimeClass : kRegisteredClasses)
        if (hasName(runtimeClass, className))
            return runtimeClass;
    const std::size_t added = g_addedCount.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < added; ++i)
        if (hasName(g_addedClasses[i], className))
            return g_addedClasses[i];
    return nullptr;
}

bool CRuntimeClass::Register(const CRuntimeClass *runtimeClass)
{
    std::lock_guard lock(g_registerMutex);
    const std::size_t added = g_addedCount.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < added; ++i)
        if (g_addedClasses[i] == runtimeClass)
            return true;
    if (added == g_addedClasses.size()
        || std::strlen(runtimeClass->m_lpszClassName) > std::size_t(kMaxClassNameLength))
        return false;
    g_addedClasses[added] = runtimeClass;
    g_addedCount.store(added + 1, std::memory_order_release);
    return true;
}
