// The advice to start with --nmea any.
#include "advice.h"

#include "../platform/clock.h"
#include "../platform/program.h"
#include "../platform/serial.h"
#include "reader.h"

namespace gps {

namespace {

AdviceWatch theWatch;
bool told = false;

// The old reader's bytes, shown by the port while it reads; at each line end the advice may fall
// due, and is told then.
void watchTakenByte(unsigned char byte) {
    // The advice is told once: after that the watch has nothing more to find.
    if (told) return;
    noteTakenByte(theWatch, byte);
    if (byte != '\r' && byte != '\n') return;
    if (const ReaderAdvice advice = readerAdvice(); advice != ReaderAdvice::None) {
        told = true;
        platform::adviseUser(adviceText(advice));
        // Standard error is never seen by a user who started the program from the desktop's menu.
        platform::showNoFixReason("this receiver needs --nmea any");
    }
}

}  // namespace

void resetAdvice() {
    theWatch = AdviceWatch{};
    told = false;
}

ReaderAdvice adviceFor(const ReadingSinceFix& reading, double readingSeconds) {
    if (readingSeconds < readingSecondsBeforeAdvice || !reading.readableRmc) return ReaderAdvice::None;
    return reading.cue ? ReaderAdvice::NoRmcAfterCue : ReaderAdvice::NoCue;
}

void startReading(AdviceWatch& watch, double now) {
    if (!watch.readingSince) watch.readingSince = now;
}

void stopReading(AdviceWatch& watch, double now) {
    if (!watch.readingSince) return;
    watch.sinceFix.readingSeconds += now - *watch.readingSince;
    watch.readingSince.reset();
}

void noteFix(AdviceWatch& watch, double now) {
    watch.sinceFix = ReadingSinceFix{};
    if (watch.readingSince) watch.readingSince = now;
}

// The lines are cut as the reader of receivers of today cuts them (at CR, LF or both; a line too
// long for a sentence is no sentence), byte by byte, as the old reader takes the bytes.
void noteTakenByte(AdviceWatch& watch, unsigned char byte) {
    if (byte != '\r' && byte != '\n') {
        if (watch.line.size() < maxSentenceBytes) watch.line += static_cast<char>(byte);
        else watch.overlong = true;
        return;
    }
    if (!watch.overlong && !watch.line.empty()) {
        if (watch.line.find("$GPRMB") != std::string::npos) watch.sinceFix.cue = true;
        if (rmcReport(watch.line)) watch.sinceFix.readableRmc = true;
    }
    watch.line.clear();
    watch.overlong = false;
}

ReaderAdvice adviceAt(const AdviceWatch& watch, double now) {
    const double reading = watch.sinceFix.readingSeconds + (watch.readingSince ? now - *watch.readingSince : 0);
    return adviceFor(watch.sinceFix, reading);
}

ReaderAdvice readerAdvice() {
    if (readingRule() != ReadingRule::CueThenRmc) return ReaderAdvice::None;
    return adviceAt(theWatch, platform::steadySeconds());
}

const char* adviceText(ReaderAdvice advice) {
    switch (advice) {
    case ReaderAdvice::NoCue:
        return "the receiver has sent NMEA sentences for 30 seconds, but no $GPRMB, which this reader takes as "
               "the cue for the $GPRMC after it; receivers of today send none unless a route is active. Start "
               "the program with --nmea any to read them.";
    case ReaderAdvice::NoRmcAfterCue:
        return "the receiver has sent positions in RMC sentences for 30 seconds, but none that this reader "
               "takes: it reads only a $GPRMC that comes right after a $GPRMB, in lines ended by CR LF. Start "
               "the program with --nmea any to read them.";
    case ReaderAdvice::None: break;
    }
    return "";
}

void startAdviceWatch() {
    // The port is opened afresh for the reading: no piece of a line from before joins its bytes.
    theWatch.line.clear();
    theWatch.overlong = false;
    startReading(theWatch, platform::steadySeconds());
    platform::setTakenByteWatcher(watchTakenByte);
}

void stopAdviceWatch() {
    platform::setTakenByteWatcher(nullptr);
    stopReading(theWatch, platform::steadySeconds());
}

void noteFixForAdvice() { noteFix(theWatch, platform::steadySeconds()); }

}  // namespace gps
