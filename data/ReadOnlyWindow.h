#pragma once
// A request from a window opened read-only (its buttons' and row operations' statements, the
// spreadsheet import of its grid, the record saves and deletes of its grids, trees and panel) says
// so in Reserved1; the data service then lets the engine refuse every statement of it that would
// write, and refuses the import and the record requests outright.
#include "data/CSendData.h"

// A value no request holds in Reserved1 otherwise: a grid's delete carries its GridType (0 or 1)
// there, which must not read as the mark.
inline constexpr int kFromReadOnlyWindow = 0x524F;

inline void MarkFromReadOnlyWindow(CSendData &request)
{
    request.Reserved1 = kFromReadOnlyWindow;
}

inline bool IsFromReadOnlyWindow(const CSendData &request)
{
    return request.Reserved1 == kFromReadOnlyWindow;
}
