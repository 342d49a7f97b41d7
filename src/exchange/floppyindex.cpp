// Reading and writing the coastline floppy's index.
#include "floppyindex.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <iconv.h>

namespace floppyindex {

namespace fs = std::filesystem;

namespace {

// The items of an index file: separated by commas or line ends, a quoted item keeps its commas.
std::vector<std::string> readIndexItems(const std::string& bytes) {
    std::vector<std::string> items;
    std::size_t i = 0;
    while (i < bytes.size()) {
        while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
        if (i >= bytes.size()) break;
        std::string item;
        // A quoted item is taken as it stands up to the next quote, with no escape for a quote
        // inside it. Whatever follows the closing quote is skipped up to the comma or line feed,
        // and without a closing quote the item runs to the end of the bytes.
        if (bytes[i] == '"') {
            const auto close = bytes.find('"', i + 1);
            item = bytes.substr(i + 1, (close == std::string::npos ? bytes.size() : close) - i - 1);
            i = close == std::string::npos ? bytes.size() : close + 1;
            while (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\n') ++i;
        } else {
            while (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') item += bytes[i++];
        }
        // One comma at most is consumed per item, so a,,b gives three items with an empty one in
        // the middle. Line ends are left to the skipping loop above, so blank lines, or a comma
        // just before a line end, add no item.
        if (i < bytes.size() && bytes[i] == ',') ++i;
        items.push_back(item);
    }
    return items;
}

}  // namespace

// The first dot splits base from extension. A second dot lands in the extension, where the
// character check refuses it, so "map.hex" gives "MAP.HEX" and "a.b.c" gives nothing.
std::optional<std::string> dosName(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto dot = upper.find('.');
    const std::string base = upper.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : upper.substr(dot + 1);
    auto valid = [](const std::string& part, std::size_t maxLength) {
        if (part.size() > maxLength) return false;
        return std::all_of(part.begin(), part.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_-!#$%&'(){}^~@", c);
        });
    };
    if (base.empty() || !valid(base, 8) || !valid(extension, 3)) return std::nullopt;
    return upper;
}

// The output buffer cannot run out: a UTF-8 character takes at least one byte and its CP932 form
// at most two. The converter is closed before the result is tested, so the throw does not leak it.
std::string cp932FromUtf8(const std::string& utf8) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error{"no UTF-8 to CP932 conversion on this system"};
    std::string input = utf8;
    std::string output(utf8.size() * 2 + 4, '\0');
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size(), outLeft = output.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1))
        throw std::runtime_error{"the display name \"" + utf8 + "\" has characters with no Shift-JIS form (or is not UTF-8)"};
    // outLeft counts the bytes iconv left unused, so this cuts the buffer to what was written.
    output.resize(output.size() - outLeft);
    return output;
}

std::string degreesText(double degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", degrees);
    return text;
}

std::vector<std::vector<std::string>> readIndexRecords(const std::string& indexPath) {
    std::string existing;
    if (fs::exists(indexPath)) {
        std::ifstream in(indexPath, std::ios::binary);
        if (!in) throw std::runtime_error{indexPath + ": cannot read: " + std::strerror(errno)};
        std::ostringstream bytes;
        bytes << in.rdbuf();
        existing = bytes.str();
    }
    // An index that does not exist leaves the text empty, which gives no items and so passes the
    // test below with no records.
    const std::vector<std::string> items = readIndexItems(existing);
    if (items.size() % 6 != 0)
        throw std::runtime_error{indexPath + ": has " + std::to_string(items.size()) +
                    " items, not a whole number of six-item records; fix or remove it first"};
    std::vector<std::vector<std::string>> records;
    // Records are cut by counting items, six at a time; where the lines break plays no part.
    for (std::size_t i = 0; i < items.size(); i += 6) records.emplace_back(items.begin() + i, items.begin() + i + 6);
    return records;
}

// The new index is built wholly in memory and handed back in bytes; the caller does the writing,
// so a throw here leaves the file as it was.
IndexUpdate prepareIndex(const std::string& indexPath, const std::vector<IndexEntry>& entries) {
    std::vector<std::vector<std::string>> records = readIndexRecords(indexPath);
    const std::size_t existingRecords = records.size();
    IndexUpdate update;
    for (const IndexEntry& entry : entries) {
        const std::string name = cp932FromUtf8(entry.name);
        std::vector<std::string> record{entry.fileName,          degreesText(entry.area.west),
                                        degreesText(entry.area.east), degreesText(entry.area.south),
                                        degreesText(entry.area.north), name};
        // Only the stored name goes through dosName, so entry.fileName must already be in capitals
        // to match. The search also sees records added earlier in this loop, so two entries of one
        // file name end as one record.
        auto same = std::find_if(records.begin(), records.end(),
                                 [&](const auto& r) { return dosName(r[0]) == entry.fileName; });
        if (same != records.end()) {
            *same = record;
            ++update.replaced;
        } else {
            // The limit is tested only when a record is added, so a full index still takes
            // replacements. With 8 records and 3 new files the third fails, and the message counts
            // the room from before this call: 2.
            if (records.size() >= 10) {
                if (entries.size() == 1)
                    throw std::runtime_error{indexPath + ": already holds 10 records, the most an index can hold"};
                throw std::runtime_error{indexPath + ": has room for " + std::to_string(10 - existingRecords) +
                                         " more records, and the area was split into " +
                                         std::to_string(entries.size()) +
                                         " files that draw whole; give a smaller area or leave out --index"};
            }
            records.push_back(record);
        }
        // The length is taken after conversion, in CP932 bytes, so a kanji counts as two.
        update.nameBytes = std::max(update.nameBytes, name.size());
    }
    // Each record is written out afresh with every item quoted, whether or not it was quoted when
    // read. The old items were never converted, so their bytes go back unchanged.
    for (const auto& r : records) {
        for (std::size_t i = 0; i < r.size(); ++i) update.bytes += (i ? ",\"" : "\"") + r[i] + "\"";
        update.bytes += "\r\n";
    }
    update.records = records.size();
    return update;
}

// The verb depends on how many of the entries replaced a record: of three entries, 3 gives
// "replaced", 1 gives "added or replaced" and 0 gives "added".
void reportIndex(const std::string& indexPath, std::size_t entries, const IndexUpdate& update) {
    std::fprintf(stderr, "coastimport: %s %zu record%s in %s (%zu records)\n",
                 update.replaced == entries ? "replaced" : update.replaced ? "added or replaced" : "added", entries,
                 entries == 1 ? "" : "s", indexPath.c_str(), update.records);
    if (update.records > 6)
        std::fprintf(stderr, "coastimport: warning: only the first 6 records of an index can be chosen\n");
    if (update.nameBytes > 16)
        std::fprintf(stderr, "coastimport: warning: the display name is %zu bytes; 16 fit the menu\n", update.nameBytes);
}

}  // namespace floppyindex
