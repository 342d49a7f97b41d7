// The search and the two scans of the coastline drawing.
#include "coastscan.h"

namespace chart {

namespace {

struct Scan {
    int edgeCount = 0;
    int missRun = 0;
    bool over() const { return edgeCount > coastEdgeLimit || missRun >= coastMissLimit; }
};

// The start record: the last record the search read, whichever side of the centre latitude it
// lies. Needs at least two records.
long searchStartRecord(long recordCount, std::int32_t centreLatitude,
                       const std::function<CoastSegment(long)>& read) {
    long lo = 1;
    long hi = recordCount;
    long mid = 1;
    while (lo < hi) {
        mid = (lo + hi) / 2;
        const std::int32_t latA = read(mid).a.latitude;
        if (latA == centreLatitude) break;
        if (latA > centreLatitude) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return mid;
}

}  // namespace

CoastDots coastDots(const ChartView& view, const CoastSegment& segment) {
    return {chartX32(view, segment.a.longitude), chartY32(view, segment.a.latitude),
            chartX32(view, segment.b.longitude), chartY32(view, segment.b.latitude)};
}

bool coastDrawn(const CoastDots& dots) { return dots.xA < 1000 && dots.xA > 0 && dots.yA < 1000 && dots.yA > 0; }

CoastScanRange scanCoastline(const ChartView& view, long recordCount,
                             const std::function<CoastSegment(long number)>& read,
                             const std::function<void(long number, const CoastDots& dots)>& draw,
                             int narrowDots) {
    CoastScanRange range;
    range.start = searchStartRecord(recordCount, view.centre.latitude, read);
    // Each record returns the dot row of its end A for the edge test.
    auto visit = [&](Scan& scan, long number) {
        const CoastDots dots = coastDots(view, read(number));
        if (coastDrawn(dots) && dots.xA > narrowDots && dots.xA < 1000 - narrowDots) {
            scan.missRun = 0;
            draw(number, dots);
        } else {
            ++scan.missRun;
        }
        return dots.yA;
    };
    // Each scan starts with its own miss run: a northward scan that ran out of hits says nothing
    // about the records south of the start.
    Scan north;
    range.northLast = range.start - 1;
    for (long number = range.start; number <= recordCount && !north.over(); ++number) {
        if (visit(north, number) < 0) ++north.edgeCount;
        range.northLast = number;
    }
    Scan south;
    range.southLast = range.start + 1;
    for (long number = range.start; number >= 1 && !south.over(); --number) {
        if (visit(south, number) > 400) ++south.edgeCount;
        range.southLast = number;
    }
    return range;
}

}  // namespace chart
