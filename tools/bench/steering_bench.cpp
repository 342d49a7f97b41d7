// steering_bench: the steering output's own share of a fix, for tools/bench/compare.sh. A route in
// use and a fix go through the making of the sentences and out of the TCP server of --nmea-out to
// CLIENTS clients on the loopback interface, FIXES times; each time it is measured from the start
// of the making to the first byte arriving at the first client, and to the last client holding
// all of it; and the processor time the making and the sending take (the loopback's delivery to
// the clients is done by the sender, so it counts too), which at one fix a second is the share of
// a core the steering output costs the navigator.
//
//   steering_bench CLIENTS FIXES PORT
//
// Reports KEY=VALUE lines: first_byte_median_us, first_byte_max_us, all_clients_median_us,
// cpu_per_fix_us and cpu_share_at_1hz.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "features/steering/sentences.h"
#include "platform/nmeaoutput.h"

namespace {

using Clock = std::chrono::steady_clock;

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("steering_bench: connect");
        std::exit(1);
    }
    return fd;
}

// Reads from `fd` until `bytes` have come.
void take(int fd, std::size_t bytes) {
    char buffer[65536];
    while (bytes > 0) {
        const ssize_t got = recv(fd, buffer, std::min(bytes, sizeof buffer), 0);
        if (got <= 0) std::exit(1);
        bytes -= static_cast<std::size_t>(got);
    }
}

double threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: steering_bench CLIENTS FIXES PORT\n");
        return 2;
    }
    const int clients = std::atoi(argv[1]), fixes = std::atoi(argv[2]), port = std::atoi(argv[3]);
    platform::openNmeaOutput("tcp:" + std::to_string(port));
    std::vector<int> fds;
    for (int i = 0; i < clients; ++i) fds.push_back(connectTo(port));

    // The first leg of a route off Osaka, the ship a mile north of it, heading east.
    route::RouteSnapshot route;
    route.count = 2;
    route.waypoints[1] = {490000, 124890};
    route.waypoints[2] = {491000, 124000};
    route.startPoint = {487548, 124770};
    route.nextIndex = 1;
    route.nextTarget = route.waypoints[1];
    route::OwnShipReport report;
    report.speedKnots = 6;
    report.courseDegrees = 90;
    report.modeLetter = 'A';

    std::vector<double> firstByte, allClients;
    double cpuMicroseconds = 0;
    for (int i = 0; i < fixes; ++i) {
        report.position = {487800 + i, 124830};
        report.utcTime = platform::ClockReading{0, 0, 0, 9, i / 60 % 60, i % 60, 0};
        report.utcDate = platform::ClockReading{2026, 12, 21, 0, 0, 0, 0};
        const auto start = Clock::now();
        const double cpuStart = threadCpuMicroseconds();
        const std::vector<std::string> sentences = route::steeringSentences(route, route, report);
        platform::sendNmeaSentences(sentences);
        cpuMicroseconds += threadCpuMicroseconds() - cpuStart;
        pollfd first{fds[0], POLLIN, 0};
        poll(&first, 1, 1000);
        const auto arrived = Clock::now();
        std::size_t bytes = 0;
        for (const std::string& s : sentences) bytes += s.size() + 2;
        for (int fd : fds) take(fd, bytes);
        const auto all = Clock::now();
        firstByte.push_back(std::chrono::duration<double, std::micro>(arrived - start).count());
        allClients.push_back(std::chrono::duration<double, std::micro>(all - start).count());
    }
    std::printf("first_byte_median_us=%.1f\n", median(firstByte));
    std::printf("first_byte_max_us=%.1f\n", *std::max_element(firstByte.begin(), firstByte.end()));
    std::printf("all_clients_median_us=%.1f\n", median(allClients));
    std::printf("cpu_per_fix_us=%.1f\n", cpuMicroseconds / fixes);
    std::printf("cpu_share_at_1hz=%.6f\n", cpuMicroseconds / fixes / 1e6);
    platform::closeNmeaOutput();
    for (int fd : fds) close(fd);
    return 0;
}
