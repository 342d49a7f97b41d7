// The coastline floppy's index MAPINX.DAT: one record per chart area, six quoted items on a CR LF
// line in Shift-JIS (file name, west, east, south and north in degrees, display name).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace floppyindex {

// An area in degrees east and north.
struct Area {
    double west, east, south, north;
};

// An MS-DOS name in capitals: up to 8 characters, optionally a dot and up to 3 more.
std::optional<std::string> dosName(const std::string& name);
std::string cp932FromUtf8(const std::string& utf8);
// Degrees as the index writes them, with four decimals.
std::string degreesText(double degrees);

// One record of the floppy index: a coastline file and its area.
struct IndexEntry {
    std::string fileName;
    Area area;
    std::string name;  // UTF-8
};

// The index with the areas' records added, each put in place of the record of the same file name.
struct IndexUpdate {
    std::string bytes;
    std::size_t records = 0;
    std::size_t replaced = 0;
    std::size_t nameBytes = 0;
};

// The records of the index, six items each; none when there is no index. Throws
// std::runtime_error with the reason when it cannot be read or is not whole records.
std::vector<std::vector<std::string>> readIndexRecords(const std::string& indexPath);

// Reads the index (if it is there) and adds the entries; throws std::runtime_error with the
// reason when the index is malformed or has no room.
IndexUpdate prepareIndex(const std::string& indexPath, const std::vector<IndexEntry>& entries);
void reportIndex(const std::string& indexPath, std::size_t entries, const IndexUpdate& update);

}  // namespace floppyindex
