// The advice to start with --nmea any, for a receiver that the old receivers' reader cannot read.
//
// That reader gives a fix only for a $GPRMC that comes right after a $GPRMB, in lines ended by CR.
// Most receivers of today send no $GPRMB unless a route is active, and some send it elsewhere in
// their cycle: the screen then says "位置計測中" for ever, though the reader of receivers of today
// would read them. The advice is due once 30 seconds of reading by the old reader brought no fix
// while the stream held RMC sentences that the reader of today would take. Only the time that
// the reader spends reading counts: while a command runs nobody reads the port, and nothing is
// advised.
#pragma once

#include <optional>
#include <string>

#include "sentence.h"

namespace gps {

constexpr double readingSecondsBeforeAdvice = 30;

enum class ReaderAdvice {
    None,           // nothing to advise
    NoCue,          // RMC sentences that --nmea any reads, and no $GPRMB
    NoRmcAfterCue,  // RMC sentences that --nmea any reads, and $GPRMB, but no fix from them
};

// What the old reader has met since its last fix (or since the start).
struct ReadingSinceFix {
    double readingSeconds = 0;  // time spent reading, up to the last stop
    bool readableRmc = false;   // an RMC sentence that the reader of receivers of today takes
    bool cue = false;           // a $GPRMB sentence
};

// The rule, as a pure function of what was met and how long the reader has read.
ReaderAdvice adviceFor(const ReadingSinceFix& reading, double readingSeconds);

// The watch over the old reader's reading: the bytes it takes, cut into lines, and the time it
// reads. Times are seconds of a steady clock.
struct AdviceWatch {
    ReadingSinceFix sinceFix;
    std::string line;  // the line that the bytes taken last belong to, up to its end (CR or LF)
    bool overlong = false;
    std::optional<double> readingSince;  // set while the reader reads
};
void startReading(AdviceWatch& watch, double now);
void stopReading(AdviceWatch& watch, double now);
void noteFix(AdviceWatch& watch, double now);
void noteTakenByte(AdviceWatch& watch, unsigned char byte);
ReaderAdvice adviceAt(const AdviceWatch& watch, double now);

// The advice due now in this run: None with the reader of receivers of today, and until the
// rule above holds. The desktop program says it once on standard error when it falls due; a
// display that shows it may ask at any time.
ReaderAdvice readerAdvice();
// What the user is told.
const char* adviceText(ReaderAdvice advice);

// Kept by the old receivers' reader around its reading and at its fix: the reading time counts
// and the bytes it takes are watched from start to stop.
// The watch as it is at program start: nothing read, nothing told.
void resetAdvice();
void startAdviceWatch();
void stopAdviceWatch();
void noteFixForAdvice();

}  // namespace gps
