// Receivers on the network: gpsd, NMEA 0183 over TCP (a multiplexer, usually port 10110) and NMEA
// broadcast over UDP. They deliver bytes like a serial line, so the reader cannot tell them apart.
//
// A source that cannot be found or reached, or goes away, is tried again every few seconds;
// meanwhile it delivers nothing, so the reader times out and shows its message as for an
// unplugged receiver. Lines far longer than any receiver's are cut out (linebound.h).
// Opening keeps the connection and drops what arrived before, as opening a port does.
#pragma once

#include <memory>
#include <string>

#include "gpssource.h"

namespace platform {

constexpr double networkRetrySeconds = 3;
constexpr int gpsdDefaultPort = 2947;

enum class NetworkProtocol {
    Nmea,  // TCP: the stream is NMEA as it is
    Gpsd,  // TCP to gpsd: a watch for the raw NMEA is asked for, gpsd's JSON lines are left out
};

// HOST may be a name, an IPv4 address or an IPv6 address; it is looked up at every attempt to
// connect, without holding the program up. A name that is not found is looked up again every
// networkRetrySeconds, as an address that cannot be reached is tried again.
std::unique_ptr<GpsSource> makeTcpSource(const std::string& host, int port, NetworkProtocol protocol);
// Datagrams to PORT on the local ADDRESS ("" for every address), broadcasts too.
std::unique_ptr<GpsSource> makeUdpSource(const std::string& address, int port);

}  // namespace platform
