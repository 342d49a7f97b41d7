// The coastline file read and draw: A:MAP.HEX of any bytes, under any chart view, draws within
// the chart window or not at all. The first nine bytes give the view (centre and span).
#include "fuzz_support.h"

#include <cmath>
#include <cstring>

#include "chart/chartview.h"
#include "chart/coastline.h"
#include "platform/files.h"
#include "platform/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Drives drives;
    static fuzzing::Backend backend;
    if (size < 9) return 0;
    std::int32_t longitude, latitude;
    std::memcpy(&longitude, data, 4);
    std::memcpy(&latitude, data + 4, 4);
    // Spans from a tenth of a kilometre to the whole globe and beyond, as the scale command allows.
    static const float spans[] = {0.1f, 1, 5, 10, 25, 50, 100, 200, 500, 1000, 5000, 40000};
    chart::ChartView view;
    view.centre = {longitude % (180 * 3600 + 1), latitude % (90 * 3600 + 1)};
    view.spanKm = spans[data[8] % (sizeof spans / sizeof spans[0])];
    backend.start({}, 1000);
    fuzzing::Drives::write(drives.a / "MAP.HEX", fuzzing::asText(data + 9, size - 9));
    platform::graphicsReset();
    chart::drawCoastline(view);
    return 0;
}
