// The places of the steering output: the --nmea-out forms, and the TCP server, the UDP datagrams
// and the serial line over real sockets and a real pseudo-terminal, with clients that come, go,
// read too slowly or vanish.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../src/platform/nmeaoutput.h"
#include "../../src/platform/output/sinks.h"

namespace {

using Kind = platform::OutputChoice::Kind;

TEST(OutputChoice, FormsOfTheNmeaOutArgument) {
    struct Case {
        std::string text;
        Kind kind;
        std::string host;
        int port;
        std::string path;
        int baud;
    } cases[] = {
        {"tcp:10110", Kind::Tcp, "127.0.0.1", 10110, "", 4800},
        {"tcp:0.0.0.0:10110", Kind::Tcp, "0.0.0.0", 10110, "", 4800},
        {"tcp:[::1]:2000", Kind::Tcp, "::1", 2000, "", 4800},
        {"udp:192.168.1.255:10110", Kind::Udp, "192.168.1.255", 10110, "", 4800},
        {"udp:boat.local:2000", Kind::Udp, "boat.local", 2000, "", 4800},
        {"/dev/ttyUSB1", Kind::Serial, "", 0, "/dev/ttyUSB1", 4800},
        {"/dev/ttyUSB1@38400", Kind::Serial, "", 0, "/dev/ttyUSB1", 38400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto choices = platform::parseOutputList(c.text);
        // The assertion stops the test here on an empty result, before choices[0] is read.
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].kind, c.kind);
        EXPECT_EQ(choices[0].host, c.host);
        EXPECT_EQ(choices[0].port, c.port);
        EXPECT_EQ(choices[0].path, c.path);
        EXPECT_EQ(choices[0].baud, c.baud);
    }
    // The order of the list is kept, and @9600 applies to its own element.
    const auto list = platform::parseOutputList("tcp:10110,udp:127.0.0.1:2000,/dev/ttyS0@9600");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, Kind::Tcp);
    EXPECT_EQ(list[1].kind, Kind::Udp);
    EXPECT_EQ(list[2].baud, 9600);
    // Ports outside 1 to 65535 fail, as do an unsupported speed, a name without a leading slash
    // and an empty element on either side of a comma. udp has no default host, so udp:10110 is
    // refused although tcp:10110 is a valid form.
    for (const char* bad : {"", "tcp:", "tcp:host", "tcp:0", "tcp:70000", "tcp:host:", "udp:10110", "udp:", "udp:host",
                            "/dev/ttyUSB1@", "/dev/ttyUSB1@1234", "/dev/ttyUSB1@fast", "@4800", "ttyUSB1", "sim",
                            "tcp:10110,", ",tcp:10110", "tcp://127.0.0.1:10110"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(platform::parseOutputList(bad), std::runtime_error);
    }
}

// A port that was free a moment ago on the loopback interface.
int freePort(int type) {
    // TCP and UDP ports are separate spaces, so the caller names the socket type it will use the
    // port for.
    const int fd = ::socket(AF_INET, type, 0);
    // The port stays zero, which asks the kernel to choose one at the bind; getsockname then reads
    // back the choice.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A client of the loopback server, from 127.0.0.1 or another loopback address.
int connectTo(int port, int receiveBufferBytes = 0, const char* from = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBufferBytes > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// What a socket or a terminal has sent once `expected` bytes have come (or nothing more comes
// for a second), with whatever else is there at that moment.
std::string readWaiting(int fd, std::size_t expected = 1 << 20) {
    std::string got;
    for (;;) {
        pollfd poller{fd, POLLIN, 0};
        // Once enough bytes are in, the wait falls from a second to zero. The loop then still
        // collects surplus bytes that have already arrived, so a sentence sent twice would show up
        // in the comparison.
        if (::poll(&poller, 1, got.size() >= expected ? 0 : 1000) <= 0) return got;
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of stream and a read error both end the collection, and what came before is
        // returned.
        if (n <= 0) return got;
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

// Each sentence is 8 characters and goes out with CR LF, so it takes 10 bytes on the wire and one
// send of both takes 20. The byte counts given to readWaiting come from this.
const std::vector<std::string> twoSentences = {"$ECRMB,A", "$ECRMC,B"};

TEST(TcpOutput, EveryClientHearsEverySentenceFromWhenItConnected) {
    const int port = freePort(SOCK_STREAM);
    auto server = platform::makeTcpServer("127.0.0.1", port);
    const int early = connectTo(port);
    server->send(twoSentences);
    // This client connects after the first send and before the second, so it must get the 10 bytes
    // of the second alone; earlier sentences are not replayed.
    const int late = connectTo(port);
    server->send({"$ECXTE,C"});
    EXPECT_EQ(readWaiting(early, 30), "$ECRMB,A\r\n$ECRMC,B\r\n$ECXTE,C\r\n");
    EXPECT_EQ(readWaiting(late, 10), "$ECXTE,C\r\n");
    ::close(early);
    ::close(late);
}

TEST(TcpOutput, FiftyClientsAtOnce) {
    const int port = freePort(SOCK_STREAM);
    auto server = platform::makeTcpServer("127.0.0.1", port);
    std::vector<int> clients;
    // All fifty connect before the single send, so that one call has to reach every one of them.
    for (int i = 0; i < 50; ++i) clients.push_back(connectTo(port));
    server->send(twoSentences);
    for (int fd : clients) {
        EXPECT_EQ(readWaiting(fd, 20), "$ECRMB,A\r\n$ECRMC,B\r\n");
        ::close(fd);
    }
}

// Clients that connect and never read cannot keep the autopilot out: a new client takes the
// place of one of the address that holds the most, and the drops are told once, not once each.
TEST(TcpOutput, ClientsThatNeverReadCannotKeepANewClientOut) {
    const int port = freePort(SOCK_STREAM);
    auto server = platform::makeTcpServer("127.0.0.1", port);
    std::vector<int> silent;
    for (int i = 0; i < platform::maxTcpClients; ++i) silent.push_back(connectTo(port));
    server->send(twoSentences);
    testing::internal::CaptureStderr();
    const int autopilot = connectTo(port, 0, "127.0.0.2");
    server->send({"$ECXTE,C"});
    // More of them, in waves between the fixes, twice as many as there are places: the
    // autopilot, at an address of its own, keeps its place.
    std::string expected = "$ECXTE,C\r\n";
    for (int wave = 0; wave < 2 * platform::maxTcpClients / 16; ++wave) {
        for (int i = 0; i < 16; ++i) silent.push_back(connectTo(port));
        server->send({"$ECAPB,D"});
        expected += "$ECAPB,D\r\n";
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(readWaiting(autopilot, expected.size()), expected);
    EXPECT_NE(told.find("dropped"), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << "one notice a minute at most:\n" << told;
    // The first of the silent ones made room and has its stream ended; the last is still served.
    EXPECT_EQ(readWaiting(silent.front(), 20), "$ECRMB,A\r\n$ECRMC,B\r\n");
    char byte;
    const ssize_t end = ::recv(silent.front(), &byte, 1, MSG_DONTWAIT);
    EXPECT_TRUE(end == 0 || (end < 0 && errno == ECONNRESET)) << "the stream of the dropped client is not ended";
    EXPECT_EQ(readWaiting(silent.back(), 10), "$ECAPB,D\r\n");
    ::close(autopilot);
    for (int fd : silent) ::close(fd);
}

// A client whose output waits unread is dropped once it has waited for the stale limit, long
// before its own buffer limit, however little is sent.
TEST(TcpOutput, AClientWhoseOutputWaitsUnreadIsDroppedAfterTheStaleLimit) {
    const int port = freePort(SOCK_STREAM);
    auto server = platform::makeTcpServer("127.0.0.1", port, 0.3);
    const int stuck = connectTo(port, 2048);
    const int reader = connectTo(port);
    const std::vector<std::string> fix(5, std::string(70, 'x'));
    std::size_t sent = 0, heard = 0;
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        server->send(fix);
        sent += platform::sentenceLines(fix).size();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        char buffer[65536];
        ssize_t n;
        while ((n = ::recv(reader, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) heard += static_cast<std::size_t>(n);
    }
    const std::string told = testing::internal::GetCapturedStderr();
    // Its stream was ended: reading now, it comes to the end.
    bool ended = false;
    for (;;) {
        pollfd poller{stuck, POLLIN, 0};
        if (::poll(&poller, 1, 1000) <= 0) break;
        char buffer[65536];
        const ssize_t n = ::recv(stuck, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ended = true;
            break;
        }
    }
    EXPECT_NE(told.find("has read nothing"), std::string::npos) << told;
    EXPECT_TRUE(ended) << "the client that reads nothing was not dropped after " << sent << " bytes";
    EXPECT_LT(sent, platform::maxPendingBytes) << "too little was sent to reach the buffer limit";
    EXPECT_EQ(heard, sent) << "the reader missed output";
    ::close(stuck);
    ::close(reader);
}

TEST(TcpOutput, AClientThatNeverReadsIsDroppedAndTheOthersGoOn) {
    const int port = freePort(SOCK_STREAM);
    auto server = platform::makeTcpServer("127.0.0.1", port);
    // A small receive buffer makes this client fall behind sooner.
    const int stuck = connectTo(port, 4096);
    const int reader = connectTo(port);
    // Each line is 79 characters and CR LF, 81 bytes, so a burst is 1,620 bytes and the 400 bursts
    // below come to 648,000.
    const std::vector<std::string> burst(20, std::string(79, 'x'));
    const std::size_t burstBytes = platform::sentenceLines(burst).size();
    testing::internal::CaptureStderr();
    // Far more than the kernel's buffers and the client's own limit together hold.
    for (int i = 0; i < 400; ++i) {
        server->send(burst);
        char buffer[65536];
        // The reader is emptied after each burst without blocking, so only the other client falls
        // behind. The last pass also leaves nothing over, and the final count is of one burst
        // alone.
        while (::recv(reader, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("dropped"), std::string::npos) << told;
    // The dropped client gets an end of its stream; the reader still hears the next burst whole.
    char byte;
    while (::recv(stuck, &byte, 1, MSG_DONTWAIT) > 0) {
    }
    server->send(burst);
    EXPECT_EQ(readWaiting(reader, burstBytes).size(), burstBytes);
    ::close(stuck);
    ::close(reader);
}

TEST(TcpOutput, AClientThatGoesMidLineIsForgotten) {
    const int port = freePort(SOCK_STREAM);
    auto server = platform::makeTcpServer("127.0.0.1", port);
    const int leaving = connectTo(port);
    const int staying = connectTo(port);
    server->send(twoSentences);
    char part[5];
    // Five of the 20 bytes are taken, so 15 are still unread at the close.
    ASSERT_EQ(::recv(leaving, part, sizeof part, 0), 5);
    // Closing with unread bytes resets the connection: the next writes to it fail.
    ::close(leaving);
    testing::internal::CaptureStderr();
    // Writing to a broken connection can raise SIGPIPE, which by default ends the process, so the
    // sends returning at all is part of the check. A client that leaves is not reported, unlike
    // one that is dropped for being slow.
    for (int i = 0; i < 3; ++i) server->send(twoSentences);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // One send before the departure and three after it make four, 80 bytes in all.
    EXPECT_EQ(readWaiting(staying, 4 * platform::sentenceLines(twoSentences).size()).size(), 4 * platform::sentenceLines(twoSentences).size());
    ::close(staying);
}

TEST(TcpOutput, APortInUseIsRefusedAtOnceWithTheReason) {
    const int port = freePort(SOCK_STREAM);
    // The first server has to stay alive through the test, since it is what holds the port.
    auto first = platform::makeTcpServer("127.0.0.1", port);
    try {
        platform::makeTcpServer("127.0.0.1", port);
        FAIL() << "a second server on the same port";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
    }
    // The .invalid domain is reserved and does not resolve, so this fails on the name and not on
    // the port.
    EXPECT_THROW(platform::makeTcpServer("no-such-host.invalid", port), std::runtime_error);
}

// The address is expected in network byte order, the port in host order. Bind before sending: a
// datagram to a port without a socket is lost.
int boundUdp(in_addr_t address, int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = address;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    return fd;
}

// Each recv takes one datagram, so the vector keeps the message boundaries that a stream would
// lose. A silence of 200 ms ends the collection.
std::vector<std::string> datagrams(int fd) {
    std::vector<std::string> got;
    for (;;) {
        pollfd poller{fd, POLLIN, 0};
        if (::poll(&poller, 1, 200) <= 0) return got;
        char buffer[2048];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return got;
        got.emplace_back(buffer, static_cast<std::size_t>(n));
    }
}

TEST(UdpOutput, OneDatagramASentence) {
    const int port = freePort(SOCK_DGRAM);
    const int receiver = boundUdp(htonl(INADDR_LOOPBACK), port);
    auto sender = platform::makeUdpSender("127.0.0.1", port);
    sender->send(twoSentences);
    // Two elements are expected; both sentences packed into one datagram would give a single
    // element of 20 bytes.
    EXPECT_EQ(datagrams(receiver), (std::vector<std::string>{"$ECRMB,A\r\n", "$ECRMC,B\r\n"}));
    ::close(receiver);
    EXPECT_THROW(platform::makeUdpSender("no-such-host.invalid", port), std::runtime_error);
}

TEST(UdpOutput, ABroadcastAddressBroadcasts) {
    const int port = freePort(SOCK_DGRAM);
    const int receiver = boundUdp(htonl(INADDR_ANY), port);
    auto sender = platform::makeUdpSender("255.255.255.255", port);
    testing::internal::CaptureStderr();
    sender->send(twoSentences);
    const std::string told = testing::internal::GetCapturedStderr();
    // The datagrams are collected before the skip below, which returns from the test, so the
    // receiver is closed on both paths.
    const auto heard = datagrams(receiver);
    ::close(receiver);
    if (told.find("unreachable") != std::string::npos) GTEST_SKIP() << "no network to broadcast on: " << told;
    // Without SO_BROADCAST the system refuses a broadcast (permission denied).
    EXPECT_EQ(told, "");
    // The machine hears its own broadcast.
    EXPECT_EQ(heard.size(), 2u);
}

// A pseudo-terminal: the navigator writes to its device, the test reads the other end.
struct Terminal {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    std::string device;
    // The device can be opened only after grantpt and unlockpt. ptsname returns a buffer that a
    // later call may overwrite, so the name is copied into the string.
    Terminal() {
        ::grantpt(master);
        ::unlockpt(master);
        device = ::ptsname(master);
    }
    // Closing the master hangs up the device; the test of a vanishing device relies on this.
    ~Terminal() {
        if (master >= 0) ::close(master);
    }
};

TEST(SerialOutput, SentencesGoOutOnTheLineAtItsSpeed) {
    Terminal line;
    auto sink = platform::makeSerialSink(line.device, 38400);
    sink->send(twoSentences);
    // The exact match also shows that output processing is off: a terminal that turns LF into CR
    // LF would send CR CR LF.
    EXPECT_EQ(readWaiting(line.master, 20), "$ECRMB,A\r\n$ECRMC,B\r\n");
    // Line settings belong to the device and not to a descriptor, so a second opening reads what
    // the sink has set.
    const int slave = ::open(line.device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    ASSERT_EQ(::tcgetattr(slave, &settings), 0);
    EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B38400));
    // The mask takes in the character size, parity and stop bits together; equal to CS8 means 8
    // data bits, no parity and one stop bit.
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    ::close(slave);
}

// The output's line runs at every speed the receiver's does, 1800 and the fast ones too; a speed
// no tty takes is refused with the reason, never a line quietly left at 4800.
TEST(SerialOutput, TheLineTakesTheReceiversSpeedsAndRefusesOthers) {
    for (const auto& [baud, code] : {std::pair{1800, speed_t{B1800}}, std::pair{230400, speed_t{B230400}}}) {
        SCOPED_TRACE(baud);
        const std::string text = "/dev/ttyUSB1@" + std::to_string(baud);
        EXPECT_EQ(platform::parseOutputList(text).at(0).baud, baud);
        Terminal line;
        auto sink = platform::makeSerialSink(line.device, baud);
        const int slave = ::open(line.device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        termios settings{};
        ASSERT_EQ(::tcgetattr(slave, &settings), 0);
        EXPECT_EQ(::cfgetospeed(&settings), code);
        ::close(slave);
    }
    Terminal line;
    try {
        platform::makeSerialSink(line.device, 12345);
        ADD_FAILURE() << "a line at 12345 baud opened";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("12345 baud"), std::string::npos) << error.what();
    }
}

TEST(SerialOutput, ADeviceThatVanishesIsToldOnceAndSendingGoesOn) {
    // Held by pointer so that the terminal can be destroyed in the middle of the test while the
    // sink lives on.
    auto line = std::make_unique<Terminal>();
    auto sink = platform::makeSerialSink(line->device, 4800);
    sink->send(twoSentences);
    line.reset();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) sink->send(twoSentences);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("has gone"), std::string::npos) << told;
    // The first and the last occurrence are at the same place, so the message was printed once.
    // The check above rules out that both searches merely found nothing.
    EXPECT_EQ(told.find("has gone"), told.rfind("has gone")) << told;
}

TEST(SerialOutput, WhatCannotBeOpenedIsRefusedWithTheReason) {
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"/dev/no-such-serial-device", "No such file"},
        {"/etc/hostname", "not a serial device"},
    };
    for (const auto& c : cases) {
        try {
            platform::makeSerialSink(c.path, 4800);
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining case still runs.
            ADD_FAILURE() << c.path << " opened";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(NmeaOutput, AListOpensWholeOrNotAtAll) {
    const int port = freePort(SOCK_STREAM);
    const int udpPort = freePort(SOCK_DGRAM);
    const int receiver = boundUdp(htonl(INADDR_LOOPBACK), udpPort);
    // The order matters: the TCP element is valid and comes first, so the failure of the device
    // after it shows whether the opened server is given up again.
    EXPECT_THROW(platform::openNmeaOutput("tcp:" + std::to_string(port) + ",/dev/no-such-serial-device"), std::runtime_error);
    EXPECT_FALSE(platform::nmeaOutputInUse());
    // The server of the failed list is closed again: the port can be served.
    platform::openNmeaOutput("tcp:" + std::to_string(port) + ",udp:127.0.0.1:" + std::to_string(udpPort));
    EXPECT_TRUE(platform::nmeaOutputInUse());
    const int client = connectTo(port);
    platform::sendNmeaSentences(twoSentences);
    EXPECT_EQ(readWaiting(client, 20), "$ECRMB,A\r\n$ECRMC,B\r\n");
    EXPECT_EQ(datagrams(receiver).size(), 2u);
    // The output is shared by the whole process, so it is closed here and does not stay in use for
    // later tests.
    platform::closeNmeaOutput();
    EXPECT_FALSE(platform::nmeaOutputInUse());
    ::close(client);
    ::close(receiver);
}

}  // namespace
