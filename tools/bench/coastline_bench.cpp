// How long one coastline drawing takes and how many records it reads, for coastline files of
// different sizes over the same window. Run through tools/bench/coastline_bench.sh.
//
//   coastline_bench MAP_FILE... [benchmark options]
//
// Each MAP_FILE is drawn at span 50 km centred on Osaka Bay (34°39.50' N, 135°25.80' E). The
// records read depend on the window's latitude band, not on the size of the file.
#include <benchmark/benchmark.h>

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

const chart::ChartView osakaBay{{135 * 3600 + 25 * 60 + 48, 34 * 3600 + 39 * 60 + 30}, 50};

void drawOnce(benchmark::State& state, fs::path drive) {
    platform::setDriveDirectory('A', drive.string());
    for (auto _ : state) {
        platform::graphicsReset();
        chart::drawCoastline(osakaBay);
    }
    state.counters["records_read"] = static_cast<double>(chart::coastlineRecordsRead());
    long dots = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x <= 500; ++x) dots += platform::pointColour(0, x, y) == platform::colourWhite;
    state.counters["coast_dots"] = static_cast<double>(dots);
    state.counters["records_in_file"] = static_cast<double>(fs::file_size(drive / "MAP.HEX") / 12);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> benchmarkArgs{argv[0]};
    std::vector<fs::path> maps;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            benchmarkArgs.push_back(argv[i]);
        } else {
            maps.emplace_back(argv[i]);
        }
    }
    char pattern[] = "/tmp/coastline-bench-XXXXXX";
    const fs::path work = mkdtemp(pattern);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const fs::path drive = work / std::to_string(i);
        fs::create_directories(drive);
        fs::copy_file(maps[i], drive / "MAP.HEX");
        benchmark::RegisterBenchmark(("drawCoastline/" + maps[i].filename().string()).c_str(), drawOnce, drive)
            ->Unit(benchmark::kMillisecond);
    }
    int count = static_cast<int>(benchmarkArgs.size());
    benchmark::Initialize(&count, benchmarkArgs.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(work);
    return 0;
}
