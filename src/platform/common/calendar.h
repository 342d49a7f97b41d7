// Dates of the proleptic Gregorian calendar as day numbers, for clocks that count without time
// zones (differences of clock readings across midnight, the virtual clock of the harness).
#pragma once

namespace platform {

struct CivilDate {
    int year, month, day;
};

// Days since 1970-01-01 for a date, and back.
long daysFromCivil(int year, int month, int day);
CivilDate civilFromDays(long long days);

}  // namespace platform
