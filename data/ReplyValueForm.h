#pragma once
// The form in which the data service reads field values for replies and statements: numbers with
// up to six decimals, dates with their time (the date mode of GetFieldText).
inline constexpr int kDecimals = 6;
inline constexpr int kDateAndTime = 1;
