// Reading the track and mark files back: for the exchange with other programs (GPX).
#pragma once

#include <string>
#include <vector>

#include "../core/position.h"

namespace track {

struct MarkRecord {
    core::Position position;
    std::string time;  // "hh:mm" as the file holds it
};

// The records of a track file ("A:D261220") or a mark file ("A:SP261220"), read as the system
// reads its files: items separated by commas or line ends, numbers from their leading digits. A
// record cut short by the end of the file is left out. A missing file fails with 53.
std::vector<core::Position> trackRecords(const std::string& fileName);
std::vector<MarkRecord> markRecords(const std::string& fileName);

}  // namespace track
