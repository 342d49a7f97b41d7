// The framing of the network receivers' bytes: gpsd's JSON lines left out whatever the pieces the
// bytes come in, NMEA ended by CR alone passed on as it comes (never held back without end), and
// a datagram's unended last line ended with it.
#include <gtest/gtest.h>

#include <string>

#include "../../src/platform/receiver/framing.h"

namespace {

std::string framedInPieces(platform::NetworkProtocol protocol, const std::string& bytes, std::size_t piece) {
    platform::StreamFraming framing(protocol);
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += piece) framing.take(bytes.data() + at, std::min(piece, bytes.size() - at), out);
    return out;
}

TEST(Framing, GpsdsJsonGoesAndItsNmeaComesInAnyPieces) {
    const std::string stream = "{\"class\":\"VERSION\"}\r\n$GPRMC,1*00\r\n{\"class\":\"TPV\",\"x\":\"$GPRMC\"}\r\n$GPRMB,2*00\r\n";
    for (std::size_t piece : {1u, 2u, 7u, 4096u})
        EXPECT_EQ(framedInPieces(platform::NetworkProtocol::Gpsd, stream, piece), "$GPRMC,1*00\r\n$GPRMB,2*00\r\n") << piece;
    EXPECT_EQ(framedInPieces(platform::NetworkProtocol::Nmea, stream, 3), stream) << "plain TCP passes everything";
}

TEST(Framing, GpsdLinesEndedByCrAloneArePassedAsTheyCome) {
    std::string stream;
    for (int i = 0; i < 20000; ++i) stream += "$GPRMC," + std::to_string(i) + "*00\r";
    const std::string out = framedInPieces(platform::NetworkProtocol::Gpsd, stream, 4096);
    EXPECT_EQ(out.size(), stream.size()) << "lines without LF were held back";
}

TEST(Framing, ADatagramsLastLineEndsWithIt) {
    platform::LineBound bound;
    std::string out;
    platform::takeDatagram(bound, "$GPRMC,1", 8, out);
    platform::takeDatagram(bound, "$GPRMC,2\r\n", 10, out);
    platform::takeDatagram(bound, "", 0, out);
    EXPECT_EQ(out, "$GPRMC,1\r\n$GPRMC,2\r\n");
}

}  // namespace
