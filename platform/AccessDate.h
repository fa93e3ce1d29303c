#pragma once
// The inside of an Access date literal #...#: "3/5/2024" (month/day/year, as Access reads it),
// "2024-03-05", either with a time "10:20" or "10:20:30".
#include <QString>

namespace platform {

// The date (and time) in the stored form "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"; empty when the
// text is no real date or date-time.
QString AccessDateText(const QString &inside);

} // namespace platform
