// drive_bench: what the open of a file that is not there costs on a drive of many files, for
// tools/bench/compare.sh. FOLDER stands for drive A:, and the open of A:SPNONE (as of the mark file
// of a day without marks) is timed OPENS times, each failing with 53 (file not found), after one
// open that reads the drive's names.
//
// Beside it, the least that a listing of the track files (DIR A:D*) asks of the kernel, in plain
// calls without the program: reading the folder's names, and one fstatat for the size and date of
// each name that begins with D, the median of five times each.
//
//   drive_bench FOLDER OPENS
//
// Reports KEY=VALUE lines: entries (the folder's names), missing_open_median_us,
// missing_open_max_us, d_files, names_read_us and d_files_stat_us.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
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

double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct KernelPart {
    long dFiles = 0;
    double namesReadMicros = 0;
    double statMicros = 0;
};

KernelPart kernelPartOfListing(const char* folder) {
    KernelPart part;
    std::vector<double> reads, stats;
    for (int time = 0; time < 5; ++time) {
        std::vector<std::string> dNames;
        Clock::time_point start = Clock::now();
        DIR* stream = opendir(folder);
        if (!stream) return part;
        while (dirent* entry = readdir(stream))
            if (entry->d_name[0] == 'D') dNames.emplace_back(entry->d_name);
        reads.push_back(microsSince(start));
        start = Clock::now();
        struct stat info;
        for (const std::string& name : dNames) fstatat(dirfd(stream), name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
        stats.push_back(microsSince(start));
        closedir(stream);
        part.dFiles = static_cast<long>(dNames.size());
    }
    part.namesReadMicros = median(reads);
    part.statMicros = median(stats);
    return part;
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
        micros.push_back(microsSince(start));
    }
    std::sort(micros.begin(), micros.end());
    std::printf("entries=%ld\nmissing_open_median_us=%.2f\nmissing_open_max_us=%.2f\n", entriesOf(argv[1]),
                micros[micros.size() / 2], micros.back());
    const KernelPart kernel = kernelPartOfListing(argv[1]);
    std::printf("d_files=%ld\nnames_read_us=%.0f\nd_files_stat_us=%.0f\n", kernel.dFiles, kernel.namesReadMicros,
                kernel.statMicros);
    return 0;
}
