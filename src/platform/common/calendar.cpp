// Day numbers of the Gregorian calendar, counted in eras of 400 years (146097 days) from
// 0000-03-01, so that the leap day falls at the end of each counted year.
#include "calendar.h"

namespace platform {

namespace {

// Days from 0000-03-01 to 1970-01-01.
constexpr long long epochDays = 719468;
constexpr long long daysPerEra = 146097;

}  // namespace

long daysFromCivil(int year, int month, int day) {
    year -= month <= 2;
    long era = (year >= 0 ? year : year - 399) / 400;
    long yearOfEra = year - era * 400;
    long dayOfYear = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * daysPerEra + dayOfEra - epochDays;
}

CivilDate civilFromDays(long long days) {
    long long z = days + epochDays;
    long long era = (z >= 0 ? z : z - (daysPerEra - 1)) / daysPerEra;
    long long dayOfEra = z - era * daysPerEra;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long mp = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
    return {year, month, day};
}

}  // namespace platform
