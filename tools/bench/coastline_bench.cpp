// How long one coastline drawing takes, how many records it reads and how many dots of coast it
// leaves on the window, for coastline files drawn over the same view. Run by tools/bench/compare.sh.
//
//   coastline_bench LONGITUDE LATITUDE SPAN_KM MAP_FILE...      (seconds of arc, kilometres)
//
// Each file is drawn again and again for about half a second, in batches; the report gives the
// median time of one drawing over the batches and the fastest and slowest batch. Two drawings
// are the same work only when they leave the same dots: the records read depend on the window's
// latitude band, not on the size of the file, but a file whose drawing stops early reads fewer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "chart/chartview.h"
#include "chart/coastline.h"
#include "platform/drives/drives.h"
#include "platform/graphics.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The window's dots of the drawing colour, as one string of 0 and 1 per dot, and their number.
std::pair<std::string, long> windowDots() {
    std::string dots;
    long count = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x <= 500; ++x) {
            const bool lit = platform::pointColour(0, x, y) == platform::colourWhite;
            dots += lit ? '1' : '0';
            count += lit;
        }
    return {dots, count};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: coastline_bench LONGITUDE LATITUDE SPAN_KM MAP_FILE...\n");
        return 2;
    }
    const chart::ChartView view{{std::atoi(argv[1]), std::atoi(argv[2])}, static_cast<float>(std::atof(argv[3]))};
    char pattern[] = "/tmp/coastline-bench-XXXXXX";
    const fs::path work = mkdtemp(pattern);
    std::string firstDots;
    for (int i = 4; i < argc; ++i) {
        const fs::path drive = work / std::to_string(i);
        fs::create_directories(drive);
        fs::copy_file(argv[i], drive / "MAP.HEX");
        platform::setDriveDirectory('A', drive.string());
        std::vector<double> perDrawing;
        const auto start = Clock::now();
        while (perDrawing.size() < 5 || (Clock::now() - start < std::chrono::milliseconds(500) && perDrawing.size() < 200)) {
            constexpr int batch = 10;
            const auto batchStart = Clock::now();
            for (int n = 0; n < batch; ++n) {
                platform::graphicsReset();
                chart::drawCoastline(view);
            }
            perDrawing.push_back(std::chrono::duration<double>(Clock::now() - batchStart).count() / batch);
        }
        std::sort(perDrawing.begin(), perDrawing.end());
        const auto [dots, dotCount] = windowDots();
        if (i == 4) firstDots = dots;
        std::printf("file=%s records_in_file=%ju records_read=%ld dots=%ld same_dots_as_first=%s median_us=%.1f "
                    "fastest_us=%.1f slowest_us=%.1f\n",
                    fs::path(argv[i]).filename().c_str(), static_cast<std::uintmax_t>(fs::file_size(argv[i]) / 12),
                    chart::coastlineRecordsRead(), dotCount, dots == firstDots ? "yes" : "no",
                    perDrawing[perDrawing.size() / 2] * 1e6, perDrawing.front() * 1e6, perDrawing.back() * 1e6);
    }
    fs::remove_all(work);
    return 0;
}
