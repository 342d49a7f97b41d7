// The places the steering output goes to. Each takes a fix's sentences at once and never waits
// for a reader: bytes that cannot go out now wait in the place's own buffer, up to a limit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "outputchoice.h"

namespace platform {

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // The sentences without their line ends; each goes out followed by CR LF.
    virtual void send(const std::vector<std::string>& sentences) = 0;
};

// What a TCP client or a serial line may fall behind by before it is dropped (TCP) or loses
// sentences (serial): some minutes of sentences at one fix a second.
constexpr std::size_t maxPendingBytes = 64 * 1024;
// More clients than this are never kept at once, so that they cannot use up the files the
// navigator needs for its drives: a new client takes the place of the one that has read least
// recently.
constexpr int maxTcpClients = 128;
// A TCP client for which output has waited this long without being read is dropped: it is not
// reading, and it would keep its place from one that does.
constexpr double tcpStaleSeconds = 5;
// The TCP server's notices of the clients it drops are said this seldom at most.
constexpr double tcpNoticeSeconds = 60;
// A serial device that has gone away is looked for again this often.
constexpr double deviceRetrySeconds = 3;

// A non-blocking server on ADDRESS:PORT that every client connecting to it hears from; a client
// whose output waits unread for staleSeconds is dropped.
std::unique_ptr<OutputSink> makeTcpServer(const std::string& address, int port, double staleSeconds = tcpStaleSeconds);
// Datagrams, one sentence each, to ADDRESS:PORT; a broadcast address is allowed to broadcast.
std::unique_ptr<OutputSink> makeUdpSender(const std::string& address, int port);
// A serial device (a tty: raw 8N1 at `baud`).
std::unique_ptr<OutputSink> makeSerialSink(const std::string& path, int baud);

// The place a choice names, opened; std::runtime_error with the reason when it cannot be.
std::unique_ptr<OutputSink> openSink(const OutputChoice& choice);

// The sentences as they go out on a byte stream.
std::string sentenceLines(const std::vector<std::string>& sentences);

}  // namespace platform
