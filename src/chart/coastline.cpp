// The coastline drawing: a binary search for the chart's centre latitude in A:MAP.HEX, then two
// scans outwards that stop once segments can no longer fall on the window.
#include "coastline.h"

#include <string>

#include "../core/control.h"
#include "../core/texts.h"
#include "../platform/files.h"
#include "../platform/graphics.h"
#include "../platform/text.h"

namespace chart {

namespace {

constexpr int coastChannel = 1;
constexpr const char* coastFileName = "A:MAP.HEX";

long recordsRead = 0;

CoastSegment readSegment(long number) {
    ++recordsRead;
    return decodeCoastRecord(platform::fileGetRecord(coastChannel, number));
}

void drawFromFile(const ChartView& view) {
    if (platform::fileIsOpen(coastChannel)) platform::fileClose(coastChannel);
    // Opening a missing file for records would fail; a chart area without a coastline file is
    // simply drawn without a coastline.
    if (!platform::fileExists(coastFileName)) return;
    platform::fileOpen(coastChannel, coastFileName, platform::FileMode::Records, coastRecordLength);
    // A length that is not a whole number of records means a copy cut short or a file of another
    // kind: its records cannot be trusted to be in place, so nothing of it is drawn.
    const long length = platform::fileLength(coastChannel);
    if (length % coastRecordLength != 0) return;
    const long recordCount = length / coastRecordLength;
    // With fewer than two records the search reads nothing and there is no start record.
    if (recordCount < 2) return;

    scanCoastline(view, recordCount, readSegment, [](long, const CoastDots& dots) {
        platform::line(dots.xA, dots.yA, dots.xB, dots.yB, platform::colourWhite);
    });
}

}  // namespace

std::int32_t coastField(std::string_view threeBytes) {
    std::int32_t value = 0;
    bool negative = false;
    for (std::size_t i = 0; i < 3; ++i) {
        unsigned char digit = i < threeBytes.size() ? static_cast<unsigned char>(threeBytes[i]) : 0;
        if (i == 0 && digit >= 100 && digit <= 199) {
            negative = true;
            digit = static_cast<unsigned char>(digit - 100);
        }
        value = value * 100 + digit;
    }
    return negative ? -value : value;
}

std::string encodeCoastField(std::int32_t value) {
    const std::int32_t magnitude = value < 0 ? -value : value;
    const int first = magnitude / 10000 + (value < 0 ? 100 : 0);
    return {static_cast<char>(first), static_cast<char>(magnitude / 100 % 100), static_cast<char>(magnitude % 100)};
}

std::string encodeCoastRecord(const CoastSegment& segment) {
    return encodeCoastField(segment.a.longitude) + encodeCoastField(segment.a.latitude) +
           encodeCoastField(segment.b.longitude) + encodeCoastField(segment.b.latitude);
}

CoastSegment decodeCoastRecord(std::string_view record) {
    auto field = [&](std::size_t offset) {
        return coastField(offset < record.size() ? record.substr(offset, 3) : std::string_view{});
    };
    return {{field(0), field(3)}, {field(6), field(9)}};
}

void drawCoastline(const ChartView& view) {
    recordsRead = 0;
    platform::textWrite(1, 1, core::text(core::Text::CoastlineDrawing) + std::string(15, ' '));
    platform::setView(0, 0, 500, 399, platform::colourBlue);
    platform::setDrawPage(0);
    platform::setShowPage(0);
    drawFromFile(view);
    platform::fileCloseAll();
    platform::textWrite(1, 1, std::string(40, ' '));
    platform::setViewWholeScreen();
}

long coastlineRecordsRead() { return recordsRead; }

namespace {
bool shown = false;
}  // namespace

void coastlineCommand() {
    // Shown even when the drawing is cut short by a key: a chart drawn again draws it whole.
    shown = true;
    drawCoastline(chartView());
    throw core::JumpToResume{};
}

bool coastlineShown() { return shown; }
void forgetCoastlineShown() { shown = false; }
void rememberCoastlineShown() { shown = true; }

}  // namespace chart
