// The receiver when none is named: the first device of the patterns that can be opened, else a
// gpsd that answers, looked for again every 3 seconds, and nothing at all meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/failure.h"
#include "platform/receiver/gpssource.h"
#include "receiver_test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using receivertest::Pty;
using receivertest::TempDir;

// A listening socket on the loopback address standing for gpsd; its port is free for a "no gpsd"
// once it is closed.
struct Listener {
    int fd = -1;
    // Stays 0 when the socket cannot be bound or listened on; tests that need the listener assert
    // that it is above 0.
    int port = 0;
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at zero, so the system picks a free one and tests cannot collide on a
        // fixed number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 4) != 0) return;
        // Only the system knows which port it chose, so it is read back from the socket.
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~Listener() { stop(); }
    void stop() {
        if (fd >= 0) close(fd);
        // Marks the socket as closed, so that the destructor after an explicit stop does not close
        // the number again, which might by then belong to another descriptor.
        fd = -1;
    }
};

// Reads what the source gives within `seconds` (at most `count` bytes). A tty hands its bytes over
// at each line end, so what is sent to one ends with CR.
std::string readFor(platform::GpsSource& source, double seconds, std::size_t count = 64) {
    std::string bytes;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (bytes.size() < count && Clock::now() < end) {
        // The time left is worked out anew on each pass, since a read may end early without a
        // byte. It can fall below zero between the loop's check and this line, hence the max
        // below.
        double left = std::chrono::duration<double>(end - Clock::now()).count();
        if (std::optional<unsigned char> byte = source.readByte(std::max(left, 0.0))) bytes += static_cast<char>(*byte);
    }
    return bytes;
}

// The order of the patterns is the order of preference: ttyUSB before ttyACM. Tests that want no
// gpsd pass port 0.
platform::ReceiverSearch searchIn(const TempDir& dir, int gpsdPort) {
    return {{(dir.path / "ttyUSB*").string(), (dir.path / "ttyACM*").string()}, "127.0.0.1", gpsdPort};
}

TEST(ReceiverSearch, NothingFoundSendsNothingAndSaysWhereItLooked) {
    TempDir dir;
    int closedPort;
    {
        // Binding and then closing a listener yields a port number on which nothing answers any
        // more.
        Listener gone;
        closedPort = gone.port;
    }
    // Capture begins before the source is made, because making it already searches and reports.
    testing::internal::CaptureStderr();
    auto source = platform::makeSearchSource(searchIn(dir, closedPort), platform::defaultBaud);
    source->open();
    const auto start = Clock::now();
    EXPECT_FALSE(source->readByte(0.5).has_value());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(450)) << "a read waits its time, as for a silent receiver";
    // With no receiver found there is no descriptor to wait on; a caller has nextByteDue to tell
    // it when to come back.
    EXPECT_LT(source->descriptor(), 0);
    auto nextLook = source->nextByteDue() - start;
    // The look took place just before start, and the read used up about 0.5 s, but the time due is
    // measured from start, so it should be close to 3 seconds. The lower bound shows that the read
    // did not bring on an early look, the upper one leaves 0.1 s of slack.
    EXPECT_GT(nextLook, std::chrono::milliseconds(2000));
    EXPECT_LE(nextLook, std::chrono::milliseconds(3100)) << "looked for again every 3 seconds";
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("no receiver found at " + (dir.path / "ttyUSB*").string() + ", " +
                        (dir.path / "ttyACM*").string() + " or gpsd on 127.0.0.1:" + std::to_string(closedPort)),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("--gps sim"), std::string::npos) << "the simulator only when asked for: " << told;
}

TEST(ReceiverSearch, AReceiverPluggedInLaterIsFoundWithinThreeSecondsAndReadAtTheSpeedAsked) {
    TempDir dir;
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    testing::internal::CaptureStderr();
    auto source = platform::makeSearchSource(searchIn(dir, 0), 9600);
    source->open();
    // The search has to come up empty once before the device appears, so that finding it depends
    // on a later look.
    EXPECT_FALSE(source->readByte(0.3).has_value());
    const auto plugged = Clock::now();
    // A link whose name fits the pattern stands for plugging in a device; it leads to the
    // pseudo-terminal.
    fs::create_symlink(pty.path, dir.path / "ttyACM0");
    pty.send("$GPRMC");
    // The bytes written before the device was opened are old: what counts comes after.
    std::string bytes;
    // A fresh byte goes out on every pass, since those sent before the source opens the device may
    // be lost. The loop allows 4 seconds, and the check below then demands 3.5: the 3 second
    // interval and some slack.
    while (bytes.empty() && Clock::now() - plugged < std::chrono::seconds(4)) {
        pty.send("$\r");
        bytes = readFor(*source, 0.2, 1);
    }
    EXPECT_EQ(bytes, "$");
    EXPECT_LE(Clock::now() - plugged, std::chrono::milliseconds(3500));
    termios settings{};
    // The settings belong to the terminal, not to one descriptor, so the speed the source set can
    // be read through the test's own end.
    ASSERT_EQ(tcgetattr(pty.slave, &settings), 0);
    EXPECT_EQ(cfgetispeed(&settings), B9600);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("reading the receiver found at " + (dir.path / "ttyACM0").string()), std::string::npos) << told;
}

TEST(ReceiverSearch, DevicesComeBeforeGpsdAndUsbBeforeAcm) {
    TempDir dir;
    Pty usb, acm;
    Listener gpsd;
    ASSERT_GT(gpsd.port, 0);
    // The less preferred device is linked first, and also sends first below, so neither age nor
    // arrival of data can explain the choice of ttyUSB3.
    fs::create_symlink(acm.path, dir.path / "ttyACM0");
    fs::create_symlink(usb.path, dir.path / "ttyUSB3");
    testing::internal::CaptureStderr();
    auto source = platform::makeSearchSource(searchIn(dir, gpsd.port), platform::defaultBaud);
    source->open();
    testing::internal::GetCapturedStderr();
    acm.send("A\r");
    usb.send("U\r");
    EXPECT_EQ(readFor(*source, 0.5, 1), "U");
}

TEST(ReceiverSearch, WithoutADeviceAGpsdThatAnswersIsAskedForItsNmea) {
    TempDir dir;
    Listener gpsd;
    ASSERT_GT(gpsd.port, 0);
    testing::internal::CaptureStderr();
    // Making the source already probes gpsd. No one has called accept yet, but the system
    // completes connections to a listening socket by itself, so the probe succeeds.
    auto source = platform::makeSearchSource(searchIn(dir, gpsd.port), platform::defaultBaud);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("reading the receivers of gpsd on 127.0.0.1:" + std::to_string(gpsd.port)), std::string::npos)
        << told;
    source->open();
    std::string received;
    // The server runs in a thread of its own because the read below blocks the test while it waits
    // for the reply.
    std::thread server([&] {
        // The probe's connection comes first and closes at once; the source's own asks for NMEA.
        for (int connection = 0; connection < 2 && received.find("WATCH") == std::string::npos; ++connection) {
            int client = accept(gpsd.fd, nullptr, nullptr);
            if (client < 0) return;
            char piece[256];
            ssize_t got = recv(client, piece, sizeof piece, 0);
            // The probe closes without sending, so recv gives 0, the text stays empty and the loop
            // accepts the next connection.
            if (got > 0) received.assign(piece, static_cast<std::size_t>(got));
            if (received.find("WATCH") != std::string::npos) {
                // The reply opens with a line of gpsd's own JSON. The test expects just the 10
                // bytes of the NMEA line after it, so the source has to leave the JSON out.
                const std::string reply = "{\"class\":\"VERSION\"}\n$GPRMC,1\r\n";
                // MSG_NOSIGNAL turns a connection closed at the other end into an error; without
                // it SIGPIPE could end the whole test program.
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            close(client);
        }
    });
    EXPECT_EQ(readFor(*source, 2, 10), "$GPRMC,1\r\n");
    // The thread writes the received text, so it must have finished before the check reads it.
    server.join();
    EXPECT_NE(received.find("\"nmea\":true"), std::string::npos) << received;
}

TEST(ReceiverSearch, AFoundDeviceThatGoesAwayStartsTheSearchAgain) {
    TempDir dir;
    // Held by pointer so that the terminal can be closed in the middle of the test, which is how
    // the device goes away.
    auto usb = std::make_unique<Pty>();
    fs::create_symlink(usb->path, dir.path / "ttyUSB0");
    testing::internal::CaptureStderr();
    auto source = platform::makeSearchSource(searchIn(dir, 0), platform::defaultBaud);
    source->open();
    usb.reset();
    fs::remove(dir.path / "ttyUSB0");
    // The loss comes out as a Failure, not as silence, and the caller answers it by calling open
    // again.
    EXPECT_THROW(readFor(*source, 1, 1), platform::Failure);
    Pty replacement;
    fs::create_symlink(replacement.path, dir.path / "ttyUSB1");
    // The replacement is already linked, so this open finds it at once and the read needs no 3
    // second wait.
    source->open();
    // Sent only after the open, since bytes from before it count as old.
    replacement.send("R\r");
    EXPECT_EQ(readFor(*source, 1, 1), "R");
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("the receiver has gone"), std::string::npos) << told;
    EXPECT_NE(told.find("reading the receiver found at " + (dir.path / "ttyUSB1").string()), std::string::npos) << told;
}

}  // namespace
