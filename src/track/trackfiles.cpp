// Reading the track and mark files back.
#include "trackfiles.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../core/number.h"
#include "../platform/failure.h"
#include "../platform/files.h"

namespace track {

namespace {

constexpr int readChannel = 2;

// A coordinate in seconds of arc; a number too large for one is held at the edge of the range.
std::int32_t coordinate(const std::string& item) {
    return static_cast<std::int32_t>(std::clamp(core::numericValue(item), -2147483648.0, 2147483647.0));
}

// Reads records of `items` items until the end of the file; `take` gets each whole record.
template <typename Take>
void readRecords(const std::string& fileName, int items, Take take) {
    platform::fileOpen(readChannel, fileName, platform::FileMode::Input);
    try {
        std::vector<std::string> record;
        while (!platform::fileEof(readChannel)) {
            record.clear();
            for (int i = 0; i < items; ++i) record.push_back(platform::fileReadItem(readChannel));
            take(record);
        }
    } catch (const platform::Failure& failure) {
        // The end of the file inside a record: the records before it stand.
        if (failure.number != platform::failurePastEnd) {
            platform::fileClose(readChannel);
            throw;
        }
    } catch (...) {
        platform::fileClose(readChannel);
        throw;
    }
    platform::fileClose(readChannel);
}

}  // namespace

void forEachTrackRecord(const std::string& fileName, const std::function<void(const core::Position&)>& take) {
    readRecords(fileName, 2, [&](const std::vector<std::string>& r) { take({coordinate(r[0]), coordinate(r[1])}); });
}

void forEachMarkRecord(const std::string& fileName, const std::function<void(const MarkRecord&)>& take) {
    readRecords(fileName, 3, [&](const std::vector<std::string>& r) { take({{coordinate(r[0]), coordinate(r[1])}, r[2]}); });
}

}  // namespace track
