// The copy of the screen that the web view's threads read. The program's thread hands the screen
// over as it is composed; each viewer keeps the generation of the last picture it was sent and
// takes, when it is free, the bands that changed after it: a viewer that falls behind gets what
// changed meanwhile all at once, never one event for each picture it missed.
//
// The program's thread only ever waits for the lock, which the viewers hold while they copy
// bands out, never while they write to a socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../screen/palette.h"

namespace platform::web {

using Generation = std::uint64_t;

// On the program's thread: the screen as composed now, 640 x 400 colour numbers row by row, in the
// palette shown. Bands of 16 dot rows that differ from the last picture handed over take a new
// generation; so does a change of palette.
void publishScreen(const std::uint8_t* colours, const PaletteRgb& palette);

// What a viewer is sent: the bands changed after its generation, or all 25 when it has none yet
// or most of them changed.
struct ScreenChanges {
    Generation generation = 0;
    bool whole = false;
    std::uint8_t palette[8][3]{};
    double publishedMs = 0;           // when the picture was handed over, milliseconds of the system clock
    std::vector<int> bands;           // 0 for dot rows 0-15 ... 24 for 384-399
    std::vector<std::uint8_t> dots;   // their colour numbers, 640 x 16 a band, in the order of `bands`
    std::string alarms = "[]";        // the standing alarms, a JSON list (publishAlarms)
    std::string helm;                 // the helm view's figures, a JSON object (publishHelm); none yet
    std::string language = "ja";      // setPageLanguage
};

// The language of the screens ("ja" or "en"), which the page's own words follow; set once before
// the feed opens.
void setPageLanguage(const std::string& language);

// On the program's thread: the standing alarms as a JSON list; a change takes a new generation, so
// that every viewer hears of it at once.
void publishAlarms(const std::string& json);
// On the program's thread: the helm view's figures as a JSON object, at each fix; a change takes a
// new generation as the alarms' does.
void publishHelm(const std::string& json);

enum class FeedWait { Changed, Quiet, Closed };
// On a viewer's thread: waits until a picture after generation `seen` has been handed over, the
// feed is closed, or `quiet` passes.
FeedWait waitForPicture(Generation seen, std::chrono::milliseconds quiet);
ScreenChanges changesSince(Generation seen);
// An event of the page's stream for the changes: one line of JSON with each band's dots as
// runs (a byte a run: the colour in the low 3 bits, the length less one in the high 5) in base64.
std::string eventText(const ScreenChanges& changes);

// The event that brings a viewer from generation `seen` to the latest picture, which `seen` is set
// to. The viewers keep pace with one another as a rule, so the event of a step is made once and
// handed to every viewer that takes the same step.
std::shared_ptr<const std::string> nextEvent(Generation& seen);

// A new feed starts with no picture; closing it wakes every viewer that waits, to end.
void openFeed();
void closeFeed();

}  // namespace platform::web
