// GPX import: whatever bytes a file holds end in a route of points on the earth, whose name
// becomes a destination's name of 13 bytes, or in a message for the user, never in a crash, a
// hang or memory without bound (entities are not expanded, a DOCTYPE is refused).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "exchange/gpx.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const exchange::GpxRoute route = exchange::routeOfGpxText(bytes, "fuzz.gpx");
        check(!route.points.empty());
        for (const core::Position& point : route.points)
            check(std::abs(point.longitude) <= 180 * 3600 && std::abs(point.latitude) <= 90 * 3600);
        check(exchange::destinationNameOf(route.name).size() == 13);
    } catch (const std::runtime_error& error) {
        check(std::string(error.what()).rfind("fuzz.gpx: ", 0) == 0);
    }
    return 0;
}
