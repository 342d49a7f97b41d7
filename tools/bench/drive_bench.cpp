// drive_bench: what the open of a file that is not there costs on a drive of many files, for
// tools/bench/compare.sh. FOLDER stands for drive A:, and the open of A:SPNONE (as of the mark file
// of a day without marks) is timed OPENS times, each failing with 53 (file not found), after one
// open that reads the drive's names.
//
//   drive_bench FOLDER OPENS
//
// Reports KEY=VALUE lines: entries (the folder's names), missing_open_median_us and
// missing_open_max_us.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/drives/drives.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;

bool openFailsAsMissing() {
    try {
        platform::fileOpen(1, "A:SPNONE", platform::FileMode::Input);
    } catch (const platform::Failure& failure) {
        return failure.number == platform::failureFileNotFound;
    }
    platform::fileClose(1);
    return false;
}

long entriesOf(const char* folder) {
    long entries = 0;
    if (DIR* stream = opendir(folder)) {
        while (readdir(stream)) ++entries;
        closedir(stream);
    }
    return entries - 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: drive_bench FOLDER OPENS\n");
        return 2;
    }
    platform::startDrive('A', argv[1]);
    if (!openFailsAsMissing()) {
        std::fprintf(stderr, "drive_bench: A:SPNONE is on the drive\n");
        return 1;
    }
    std::vector<double> micros;
    for (int i = 0; i < std::atoi(argv[2]); ++i) {
        const Clock::time_point start = Clock::now();
        openFailsAsMissing();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("entries=%ld\nmissing_open_median_us=%.2f\nmissing_open_max_us=%.2f\n", entriesOf(argv[1]),
                micros[micros.size() / 2], micros.back());
    return 0;
}
