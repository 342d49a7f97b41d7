// Receivers on the network: the --gps forms that name them, and the sources over real sockets on
// the loopback interface.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../src/platform/receiver/linebound.h"
#include "../../src/platform/receiver/netsource.h"
#include "../../src/platform/receiver/sourcechoice.h"

namespace {

using Kind = platform::GpsChoice::Kind;

// Checks how a --gps argument becomes a kind, host and port, and then runs the TCP and UDP sources
// against sockets that the test itself opens. In the socket tests the test plays the sender: it
// opens the source, sends bytes and reads them back one at a time until a read times out.
// LineBound, which cuts over-long lines, is tested alone and then through a connected source. The
// time limits are measured on the real clock, so these tests take real seconds.
TEST(NetworkChoice, FormsOfTheGpsArgument) {
    struct Case {
        std::string source;
        Kind kind;
        // Compared with choice.path, which holds the host for the network kinds and the device
        // file for Kind::Device. It is empty for a udp form that names a port only.
        std::string host;
        // 2947 when a gpsd form leaves the port out, and 0 for a device, which has none.
        int port;
    } cases[] = {
        {"gpsd", Kind::Gpsd, "localhost", 2947},
        {"gpsd:boat.local", Kind::Gpsd, "boat.local", 2947},
        {"gpsd:127.0.0.1:3000", Kind::Gpsd, "127.0.0.1", 3000},
        {"gpsd:[::1]:3001", Kind::Gpsd, "::1", 3001},
        {"gpsd:[::1]", Kind::Gpsd, "::1", 2947},
        {"tcp:192.168.1.10:10110", Kind::Tcp, "192.168.1.10", 10110},
        {"tcp:[fe80::1]:10110", Kind::Tcp, "fe80::1", 10110},
        {"udp:10110", Kind::Udp, "", 10110},
        {"udp:127.0.0.1:2000", Kind::Udp, "127.0.0.1", 2000},
        {"/dev/gpsd0", Kind::Device, "/dev/gpsd0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const platform::GpsChoice choice = platform::parseGpsChoice(c.source);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.path, c.host);
        EXPECT_EQ(choice.port, c.port);
    }
    // Each of these must be refused rather than given a default. Only gpsd may leave its port out;
    // tcp needs a host and a port, and udp a port. A port must be a number from 1 to 65535, so 0
    // and 65536 fail on either side, and a bracketed host must be closed and followed by nothing
    // but a colon and port.
    for (const char* bad : {"tcp:", "tcp:host", "tcp::10110", "tcp:host:0", "tcp:host:65536", "tcp:host:port",
                            "udp:", "udp:host", "gpsd:host:", "gpsd:[::1", "gpsd:[::1]x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(platform::parseGpsChoice(bad), std::runtime_error);
    }
}

// A listening socket on the loopback interface, on a port the system picks.
struct Listener {
    // Owned by the Listener and closed in its destructor.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    Listener() {
        // Zeroed, so the port is 0, which makes bind choose a free one.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 1);
        // getsockname reads the size of the buffer from length and then writes the chosen port
        // into address, in network byte order, hence the ntohs.
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
};

// Processor time of the calling thread only, so a sender running in another thread does not count.
// 0 seconds and 250000000 nanoseconds give 0.25.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// A TCP source connected to a peer that the test plays, on the loopback interface.
struct ConnectedSource {
    // Must stay declared before source: members are built in this order, and the source needs the
    // port that the listener has already got.
    Listener listener;
    std::unique_ptr<platform::GpsSource> source;
    int peer = -1;

    explicit ConnectedSource(platform::NetworkProtocol protocol)
        : source(platform::makeTcpSource("127.0.0.1", listener.port, protocol)) {
        source->open();
        // Gives the source time to connect. The system completes the connection while it waits in
        // the listener's queue, so the accept that follows finds it there instead of blocking.
        EXPECT_FALSE(source->readByte(0.1)) << "connected, but nothing sent yet";
        // ASSERT_GE cannot be used in a constructor, so a failed accept leaves -1 here and the
        // tests check peer themselves.
        peer = ::accept(listener.fd, nullptr, nullptr);
    }
    ~ConnectedSource() {
        if (peer >= 0) ::close(peer);
    }
};

// Collects bytes until one read gets nothing within the time-out. The time-out counts afresh for
// each byte, so a call lasts at least that long after the last byte.
std::string readAll(platform::GpsSource& source, double timeoutSeconds) {
    std::string bytes;
    while (std::optional<unsigned char> byte = source.readByte(timeoutSeconds)) bytes += static_cast<char>(*byte);
    return bytes;
}

// Takes one connection through its life: bytes pass unchanged, a second open throws away what was
// waiting, and a close by the peer leaves the source without a descriptor until its next try.
TEST(TcpSource, ReadsTheStreamAndWaitsForAConnectionThatEnds) {
    Listener listener;
    auto source = platform::makeTcpSource("127.0.0.1", listener.port, platform::NetworkProtocol::Nmea);
    source->open();
    EXPECT_FALSE(source->readByte(0.2)) << "connected, but nothing sent yet";
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const std::string sent = "$GPRMC,1,A\r\n$GPRMC,2,A\r\n";
    ::send(peer, sent.data(), sent.size(), 0);
    EXPECT_EQ(readAll(*source, 0.3), sent);
    EXPECT_GE(source->descriptor(), 0);

    ::send(peer, "old\r\n", 5, 0);
    ::usleep(50000);
    // The 50 milliseconds before this let the old bytes reach the source's socket. Without them
    // they could arrive after the opening and be read as new.
    source->open();
    ::send(peer, "new\r\n", 5, 0);
    EXPECT_EQ(readAll(*source, 0.3), "new\r\n") << "opening drops what arrived before";

    ::close(peer);
    // The read gives the source the chance to meet the end of the stream, so it has to come before
    // the checks of the descriptor and the next try.
    EXPECT_FALSE(source->readByte(0.2));
    EXPECT_EQ(source->descriptor(), -1) << "a connection that ended is dropped";
    EXPECT_GT(source->nextByteDue(), std::chrono::steady_clock::now() + std::chrono::seconds(2))
        << "and tried again after a few seconds, not at once";
}

TEST(TcpSource, AsksGpsdForItsNmeaAndLeavesOutItsJson) {
    Listener listener;
    auto source = platform::makeTcpSource("127.0.0.1", listener.port, platform::NetworkProtocol::Gpsd);
    source->open();
    EXPECT_FALSE(source->readByte(0.1));
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char request[256] = {};
    const ssize_t got = ::recv(peer, request, sizeof request - 1, 0);
    // recv gives -1 on failure, which must not be used as a length; the text is then empty and the
    // comparison fails plainly.
    EXPECT_EQ(std::string(request, got > 0 ? got : 0), "?WATCH={\"enable\":true,\"nmea\":true};\n");
    // The second JSON line is split between two sends, so the source has to remember between reads
    // that it is inside a line to leave out. The expected text keeps the two sentences and nothing
    // of the JSON, not even its line ends.
    const std::string sent = "{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n$GNRMC,1,A\r\n{\"class\":\"DEV";
    ::send(peer, sent.data(), sent.size(), 0);
    ::send(peer, "ICES\"}\n$GPGGA,2\r\n", 17, 0);
    EXPECT_EQ(readAll(*source, 0.3), "$GNRMC,1,A\r\n$GPGGA,2\r\n");
    ::close(peer);
}

// A line far longer than any receiver's is cut where the bound passes: a line end goes on in its
// place and the rest, up to and including its own line end, is dropped, so the next sentence comes
// whole, wherever the pieces of the stream begin and end.
TEST(LineBound, OverlongLinesAreCutAndTheNextSentenceComesWhole) {
    const std::string longLine(5000, 'x');
    // The cut line ends in CR LF even when the sender's own line end is LF alone, as the row for
    // that shows.
    const std::string kept = std::string(platform::longestReceiverLine, 'x') + "\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::string passed;
    } cases[] = {
        {"short lines pass as they are", {"$GPRMC,1\r\n$GP", "RMC,2\r\n"}, "$GPRMC,1\r\n$GPRMC,2\r\n"},
        {"a line of exactly the bound passes", {std::string(platform::longestReceiverLine, 'y') + "\r\n"},
         std::string(platform::longestReceiverLine, 'y') + "\r\n"},
        {"an over-long line in one piece", {longLine + "\r\n$GPRMC,1\r\n"}, kept + "$GPRMC,1\r\n"},
        {"an over-long line in many pieces", {longLine.substr(0, 700), longLine.substr(700, 2000), longLine.substr(2700) + "\r", "\n$GPRMC,1\r\n"},
         kept + "$GPRMC,1\r\n"},
        {"ended by LF alone", {longLine + "\n$GPRMC,1\n"}, kept + "$GPRMC,1\n"},
        {"a line that never ends", {longLine, longLine, longLine}, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One LineBound for all pieces of a row, because it must remember between calls how long
        // the current line is and whether its rest is being dropped. In the row of many pieces,
        // 700, 2000 and 2300 x's make the 5000, and the CR and LF come in different pieces.
        platform::LineBound bound;
        std::string passed;
        for (const std::string& piece : c.pieces) bound.pass(piece.data(), piece.size(), passed);
        EXPECT_EQ(passed, c.passed);
        // The longest row passes 15000 bytes without a line end and must not yet cause a rest.
        EXPECT_FALSE(bound.resting());
    }
    // A flood that never ends a line makes the source rest now and then.
    platform::LineBound bound;
    std::string passed;
    // At most 20 times 5000 bytes, so the rest must begin by 100000 bytes. What has passed by then
    // is still the one cut line.
    for (int i = 0; i < 20 && !bound.resting(); ++i) bound.pass(longLine.data(), longLine.size(), passed);
    EXPECT_TRUE(bound.resting());
    EXPECT_EQ(passed, kept);
}

// gpsd's JSON lines are left out; a line of NMEA longer than the bound no longer swallows the
// sentence after it.
TEST(TcpSource, AnOverlongLineOfGpsdIsDroppedWithItsLineEnd) {
    for (const auto protocol : {platform::NetworkProtocol::Gpsd, platform::NetworkProtocol::Nmea}) {
        SCOPED_TRACE(protocol == platform::NetworkProtocol::Gpsd ? "gpsd" : "NMEA over TCP");
        ConnectedSource connected(protocol);
        ASSERT_GE(connected.peer, 0);
        const std::string sent = std::string(5000, 'x') + "\r\n$GNRMC,1,A\r\n";
        ::send(connected.peer, sent.data(), sent.size(), 0);
        const std::string got = readAll(*connected.source, 0.3);
        // The text is taken from the byte before the dollar sign, to show that a line end stands
        // there and the sentence is not glued to the remains of the long line.
        EXPECT_EQ(got.substr(got.find('$') - 1), "\n$GNRMC,1,A\r\n");
        EXPECT_LE(got.size(), platform::longestReceiverLine + 2 + 13);
    }
}

// A sender that floods without ever ending a line: every read still ends at its time-out, and the
// reading takes a small part of a core.
TEST(TcpSource, AFloodWithoutLineEndsKeepsTheReadsShortAndTheCoreFree) {
    for (const auto protocol : {platform::NetworkProtocol::Gpsd, platform::NetworkProtocol::Nmea}) {
        SCOPED_TRACE(protocol == platform::NetworkProtocol::Gpsd ? "gpsd" : "NMEA over TCP");
        ConnectedSource connected(protocol);
        const int peer = connected.peer;
        platform::GpsSource* source = connected.source.get();
        ASSERT_GE(peer, 0);
        // 100 milliseconds. Once the source stops taking bytes the buffers fill and send blocks;
        // with this limit it returns, and the flood can see that its time is over.
        const timeval sendWait{0, 100000};
        ::setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);
        std::thread flood([peer] {
            const std::string piece(65536, 'A');
            // Longer than the one second of reading below, so the flood lasts through the whole
            // measurement.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            while (std::chrono::steady_clock::now() < end) ::send(peer, piece.data(), piece.size(), MSG_NOSIGNAL);
            ::shutdown(peer, SHUT_RDWR);
        });
        const double cpuBefore = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::size_t bytes = 0;
        bool late = false;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
            // Timed over a run of reads up to the first that gets nothing. After the one cut line
            // no more bytes come out, so a run is a single read of 0.1 seconds, and 400
            // milliseconds leaves room for a busy machine.
            const auto readStart = std::chrono::steady_clock::now();
            while (source->readByte(0.1)) ++bytes;
            late = late || std::chrono::steady_clock::now() - readStart > std::chrono::milliseconds(400);
        }
        const double cpu = threadCpuSeconds() - cpuBefore;
        // Joined before the checks and before connected is destroyed, as the thread still sends on
        // peer, which that destructor closes.
        flood.join();
        EXPECT_FALSE(late) << "a read outlasted its time-out";
        // One cut line and its CR LF are all that may come out of the whole flood.
        EXPECT_LE(bytes, platform::longestReceiverLine + 2);
        EXPECT_LT(cpu, 0.3) << "seconds of processor time in one second of reading";
    }
}

// A host name that is not found does not end the program at start: the source sends nothing, so
// the reader shows its time-out message, and the name is looked up again every few seconds, as an
// address that cannot be reached is tried again.
TEST(TcpSource, AHostNameThatIsNotFoundIsLookedUpAgain) {
    // Started before the source is made, so that a message from any stage of the look-up is
    // caught.
    testing::internal::CaptureStderr();
    std::unique_ptr<platform::GpsSource> source;
    ASSERT_NO_THROW(source = platform::makeTcpSource("name.invalid", 10110, platform::NetworkProtocol::Nmea));
    source->open();
    const auto start = std::chrono::steady_clock::now();
    // Turns false once the next try lies more than 2 seconds ahead, the sign that the look-up has
    // failed and a new one is planned. Until then each read must still end near its 0.2 seconds.
    bool found = true;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
        const auto readStart = std::chrono::steady_clock::now();
        EXPECT_FALSE(source->readByte(0.2));
        EXPECT_LT(std::chrono::steady_clock::now() - readStart, std::chrono::milliseconds(500)) << "the look-up held a read up";
        if (source->nextByteDue() > std::chrono::steady_clock::now() + std::chrono::seconds(2)) {
            found = false;
            break;
        }
    }
    // Ends the capture, so it has to run before the skip below, which leaves the test.
    const std::string said = testing::internal::GetCapturedStderr();
    if (found) GTEST_SKIP() << "the name service has not answered for name.invalid within 8 seconds";
    EXPECT_NE(said.find("navigator: cannot find name.invalid: "), std::string::npos) << said;
    EXPECT_NE(said.find("(tried again every 3 seconds)"), std::string::npos) << said;
    // The next try is 3 seconds after the failure; the other 100 milliseconds are slack.
    EXPECT_LT(source->nextByteDue(), std::chrono::steady_clock::now() + std::chrono::milliseconds(3100));
}

TEST(UdpSource, ReadsDatagramsAndEndsAnUnendedOne) {
    // A free port: taken from the system, then given up for the source.
    int port = 0;
    {
        int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::close(probe);
    }
    auto source = platform::makeUdpSource("127.0.0.1", port);
    // The source is made and opened before anything is sent, since a datagram to a port with no
    // socket is not kept for later.
    source->open();
    int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The second datagram has no line end. The source must add CR LF after it, or its sentence
    // would run into the next datagram.
    for (const std::string datagram : {"$GPRMC,1,A\r\n", "$GPRMC,2,A"})
        ::sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    EXPECT_EQ(readAll(*source, 0.3), "$GPRMC,1,A\r\n$GPRMC,2,A\r\n");
    ::close(sender);
}

}  // namespace
