#pragma once
// A statement request from a window opened read-only (its buttons' and row operations' statements)
// and the spreadsheet import of its grid say so in Reserved1, which those requests do not use
// otherwise; the data service then lets the engine refuse every statement of it that would write,
// and refuses the import.
#include "data/CSendData.h"

inline constexpr int kFromReadOnlyWindow = 1;

inline void MarkFromReadOnlyWindow(CSendData &request)
{
    request.Reserved1 = kFromReadOnlyWindow;
}

inline bool IsFromReadOnlyWindow(const CSendData &request)
{
    return request.Reserved1 == kFromReadOnlyWindow;
}
