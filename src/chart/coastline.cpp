// The coastline drawing: a binary search for the chart's centre latitude in A:MAP.HEX, then two
// scans outwards that stop once segments can no longer fall on the window.
#include "coastline.h"

#include <string>

#include "../core/control.h"
#include "../platform/files.h"
#include "../platform/graphics.h"
#include "../platform/text.h"

namespace chart {

namespace {

constexpr int coastChannel = 1;
constexpr const char* coastFileName = "A:MAP.HEX";
// A scan stops after this many records beyond the window edge it runs towards...
constexpr int edgeLimit = 25;
// ...or after this many records in a row that were not drawn.
constexpr int missLimit = 100;

long recordsRead = 0;

struct Scan {
    const ChartView& view;
    int edgeCount = 0;
    int missRun = 0;
};

CoastSegment readSegment(long number) {
    ++recordsRead;
    return decodeCoastRecord(platform::fileGetRecord(coastChannel, number));
}

// Draws the segment when its end A projects into the box 1..999 on both axes (end B may lie
// anywhere; the view clips it) and returns the dot row of end A for the edge test.
std::int32_t visit(Scan& scan, const CoastSegment& segment) {
    const std::int32_t xA = chartX32(scan.view, segment.a.longitude);
    const std::int32_t yA = chartY32(scan.view, segment.a.latitude);
    const std::int32_t xB = chartX32(scan.view, segment.b.longitude);
    const std::int32_t yB = chartY32(scan.view, segment.b.latitude);
    if (xA >= 1000 || xA <= 0 || yA >= 1000 || yA <= 0) {
        ++scan.missRun;
    } else {
        scan.missRun = 0;
        platform::line(xA, yA, xB, yB, platform::colourWhite);
    }
    return yA;
}

bool scanOver(const Scan& scan) { return scan.edgeCount > edgeLimit || scan.missRun >= missLimit; }

// The start record: the last record the search read, whichever side of the centre latitude it
// lies. Needs at least two records.
long searchStartRecord(long recordCount, std::int32_t centreLatitude) {
    long lo = 1;
    long hi = recordCount;
    long mid = 1;
    while (lo < hi) {
        mid = (lo + hi) / 2;
        const std::int32_t latA = readSegment(mid).a.latitude;
        if (latA == centreLatitude) break;
        if (latA > centreLatitude) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return mid;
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

    const long start = searchStartRecord(recordCount, view.centre.latitude);

    // Each scan starts with its own miss run: a northward scan that ran out of hits says nothing
    // about the records south of the start.
    Scan north{view};
    for (long number = start; number <= recordCount && !scanOver(north); ++number) {
        if (visit(north, readSegment(number)) < 0) ++north.edgeCount;
    }
    Scan south{view};
    for (long number = start; number >= 1 && !scanOver(south); --number) {
        if (visit(south, readSegment(number)) > 400) ++south.edgeCount;
    }
}

}  // namespace

std::int32_t coastField(std::string_view threeBytes) {
    std::int32_t value = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const unsigned char digit = i < threeBytes.size() ? static_cast<unsigned char>(threeBytes[i]) : 0;
        value = value * 100 + digit;
    }
    return value;
}

CoastSegment decodeCoastRecord(std::string_view record) {
    auto field = [&](std::size_t offset) {
        return coastField(offset < record.size() ? record.substr(offset, 3) : std::string_view{});
    };
    return {{field(0), field(3)}, {field(6), field(9)}};
}

void drawCoastline(const ChartView& view) {
    recordsRead = 0;
    platform::textWrite(1, 1, platform::sjis("海岸線描画中しばらくお待ち下さい") + std::string(15, ' '));
    platform::setView(0, 0, 500, 399, platform::colourBlue);
    platform::setDrawPage(0);
    platform::setShowPage(0);
    drawFromFile(view);
    platform::fileCloseAll();
    platform::textWrite(1, 1, std::string(40, ' '));
    platform::setViewWholeScreen();
}

long coastlineRecordsRead() { return recordsRead; }

void coastlineCommand() {
    drawCoastline(chartView());
    throw core::JumpToResume{};
}

}  // namespace chart
