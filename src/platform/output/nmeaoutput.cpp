// The places of --nmea-out, open for the whole run, for either backend: the sentences go out as
// real bytes and datagrams whatever clock the backend runs by.
#include "../nmeaoutput.h"

#include "sinks.h"

namespace platform {

namespace {

std::vector<std::unique_ptr<OutputSink>> theSinks;

}  // namespace

std::string sentenceLines(const std::vector<std::string>& sentences) {
    std::string bytes;
    for (const std::string& sentence : sentences) bytes += sentence + "\r\n";
    return bytes;
}

std::unique_ptr<OutputSink> openSink(const OutputChoice& choice) {
    switch (choice.kind) {
    case OutputChoice::Kind::Tcp: return makeTcpServer(choice.host, choice.port);
    case OutputChoice::Kind::Udp: return makeUdpSender(choice.host, choice.port);
    case OutputChoice::Kind::Serial: return makeSerialSink(choice.path, choice.baud);
    }
    return nullptr;
}

void openNmeaOutput(const std::string& destinations) {
    std::vector<std::unique_ptr<OutputSink>> opened;
    for (const OutputChoice& choice : parseOutputList(destinations)) opened.push_back(openSink(choice));
    theSinks = std::move(opened);
}

void closeNmeaOutput() { theSinks.clear(); }

bool nmeaOutputInUse() { return !theSinks.empty(); }

void sendNmeaSentences(const std::vector<std::string>& sentences) {
    for (const std::unique_ptr<OutputSink>& sink : theSinks) sink->send(sentences);
}

}  // namespace platform
