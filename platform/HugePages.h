#pragma once
// Large buffers filled once from start to end (an inflated sheet, a sheet's cells, an import's
// texts): the kernel is asked to back them with huge pages where it offers them on request, so
// that tens of megabytes cost a few dozen page faults instead of thousands.
#include <cstddef>

namespace platform {

// Advises the whole 2 MB stretches inside [data, data + bytes); nothing for a smaller buffer or
// where the system has no such advice.
void AdviseHugePages(void *data, std::size_t bytes);

} // namespace platform
