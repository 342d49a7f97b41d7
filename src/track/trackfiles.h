// Reading the track and mark files back: for the exchange with other programs (GPX).
#pragma once

#include <functional>
#include <string>

#include "../core/position.h"

namespace track {

struct MarkRecord {
    core::Position position;
    std::string time;  // "hh:mm" as the file holds it
};

// The records of a track file ("A:D261220") or a mark file ("A:SP261220") one at a time, as they
// are read, so a file of any length takes little memory. They are read as the system reads its
// files: items separated by commas or line ends, numbers from their leading digits. A record cut
// short by the end of the file is left out. A missing file fails with 53; a failure while reading
// comes after the records before it.
void forEachTrackRecord(const std::string& fileName, const std::function<void(const core::Position&)>& take);
void forEachMarkRecord(const std::string& fileName, const std::function<void(const MarkRecord&)>& take);

}  // namespace track
