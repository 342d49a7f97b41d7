// The web view's copy of the screen, its generations and the events made from it.
#include "screenfeed.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "../graphics.h"
#include "../text.h"

namespace platform::web {

namespace {

// With 400 dot rows and 25 text rows a band is 16 dot rows high, or 640 x 16 = 10240 dots. Every
// offset into the kept screen is a multiple of that.
constexpr int bandRows = screenHeight / textRows;
constexpr std::size_t bandDots = static_cast<std::size_t>(screenWidth) * bandRows;
constexpr std::size_t screenDots = bandDots * textRows;

// `lock` guards all the fields but `makingLock`, which lets one viewer at a time build an event.
// Where both are needed, `makingLock` is taken first. The publishers take `lock` alone, so they
// never wait for an event to be built.
struct Feed {
    std::mutex lock;
    std::condition_variable pictureArrived;
    bool open = false;
    // Counts changes from 0, which no change ever carries, so a viewer that passes 0 has been sent
    // nothing yet.
    Generation generation = 0;
    // The generation at which each band last changed.
    std::array<Generation, textRows> bandGeneration{};
    std::vector<std::uint8_t> dots;
    std::uint8_t palette[8][3]{};
    double publishedMs = 0;
    std::string alarms = "[]";
    std::string helm;
    std::string language = "ja";
    // The event made last, and the step it makes (held by `lock`; made under `makingLock`).
    std::mutex makingLock;
    Generation madeFrom = 0, madeTo = 0;
    // Shared and constant, so viewers can go on sending an event after a newer one has replaced it
    // here.
    std::shared_ptr<const std::string> made;
};

Feed feed;

double systemMilliseconds() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes make four digits. A single byte left over makes two digits and "==", two bytes make
// three digits and "=": the lone byte 7 comes out as "Bw==".
void appendBase64(std::string& out, const std::vector<std::uint8_t>& bytes) {
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned triple = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += base64Digits[triple >> shift & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        const unsigned triple = bytes[i] << 16 | (rest > 1 ? bytes[i + 1] << 8 : 0);
        out += base64Digits[triple >> 18 & 63];
        out += base64Digits[triple >> 12 & 63];
        out += rest > 1 ? base64Digits[triple >> 6 & 63] : '=';
        out += '=';
    }
}

// A band's dots as runs of one colour, at most 32 dots a run, a byte each.
std::vector<std::uint8_t> runsOf(const std::uint8_t* dots, std::size_t count) {
    std::vector<std::uint8_t> runs;
    for (std::size_t i = 0; i < count;) {
        // The mask keeps a colour within the low three bits, so it cannot spill into the run's
        // length.
        const std::uint8_t colour = dots[i] & 7;
        std::size_t length = 1;
        while (length < 32 && i + length < count && (dots[i + length] & 7) == colour) ++length;
        // The length is stored less one, so that 32 fits in five bits: 32 dots of colour 7 give 31
        // << 3 | 7 = 255. A band of one colour takes 10240 / 32 = 320 bytes.
        runs.push_back(static_cast<std::uint8_t>((length - 1) << 3 | colour));
        i += length;
    }
    return runs;
}

}  // namespace

void publishScreen(const std::uint8_t* colours, const PaletteRgb& palette) {
    std::lock_guard<std::mutex> guard(feed.lock);
    if (!feed.open) return;
    const bool first = feed.dots.empty();
    // The zeros are never shown: `first` makes the loop copy every band and give it a generation,
    // even when the new screen is all zeros too.
    if (first) feed.dots.assign(screenDots, 0);
    // Only stored in the feed once something has changed. All the bands changed in one call share
    // this number.
    const Generation next = feed.generation + 1;
    bool changed = first || std::memcmp(feed.palette, palette, sizeof feed.palette) != 0;
    std::memcpy(feed.palette, palette, sizeof feed.palette);
    for (int band = 0; band < textRows; ++band) {
        const std::uint8_t* from = colours + band * bandDots;
        std::uint8_t* kept = feed.dots.data() + band * bandDots;
        if (!first && std::memcmp(from, kept, bandDots) == 0) continue;
        std::memcpy(kept, from, bandDots);
        feed.bandGeneration[band] = next;
        changed = true;
    }
    // The same picture again leaves the generation alone and wakes nobody. A change of palette
    // passes here with no band marked, and the event then carries the colours alone.
    if (!changed) return;
    feed.generation = next;
    feed.publishedMs = systemMilliseconds();
    feed.pictureArrived.notify_all();
}

void publishAlarms(const std::string& json) {
    std::lock_guard<std::mutex> guard(feed.lock);
    if (!feed.open || feed.alarms == json) return;
    feed.alarms = json;
    // The bands stay as they were: the next event carries the alarms alone.
    ++feed.generation;
    feed.publishedMs = systemMilliseconds();
    feed.pictureArrived.notify_all();
}

// The text is compared whole, so the same figures again make no event. What is published while the
// feed is closed is dropped, not kept for the next opening.
void publishHelm(const std::string& json) {
    std::lock_guard<std::mutex> guard(feed.lock);
    if (!feed.open || feed.helm == json) return;
    feed.helm = json;
    ++feed.generation;
    feed.publishedMs = systemMilliseconds();
    feed.pictureArrived.notify_all();
}

FeedWait waitForPicture(Generation seen, std::chrono::milliseconds quiet) {
    std::unique_lock<std::mutex> guard(feed.lock);
    // The condition is tested before the wait as well as after each waking, so a picture that came
    // before the call is not missed and a stray waking does not count as one.
    const bool woken = feed.pictureArrived.wait_for(guard, quiet, [&] { return !feed.open || feed.generation > seen; });
    if (!feed.open) return FeedWait::Closed;
    return woken ? FeedWait::Changed : FeedWait::Quiet;
}

namespace {

// The caller holds `feed.lock`: everything is copied out here, so that the event can be built
// after the lock is released.
ScreenChanges changesHeld(Generation seen) {
    ScreenChanges changes;
    changes.generation = feed.generation;
    changes.publishedMs = feed.publishedMs;
    std::memcpy(changes.palette, feed.palette, sizeof changes.palette);
    changes.alarms = feed.alarms;
    changes.helm = feed.helm;
    changes.language = feed.language;
    // Alarms or helm figures can be published before the first picture. They go out with no bands.
    if (feed.dots.empty()) return changes;
    const auto changedBands = std::count_if(feed.bandGeneration.begin(), feed.bandGeneration.end(),
                                            [&](Generation band) { return band > seen; });
    // 25 / 2 is 12, so from 13 changed bands on all 25 are sent, the unchanged ones too.
    changes.whole = seen == 0 || changedBands > textRows / 2;
    for (int band = 0; band < textRows; ++band) {
        if (!changes.whole && feed.bandGeneration[band] <= seen) continue;
        changes.bands.push_back(band);
        const std::uint8_t* from = feed.dots.data() + band * bandDots;
        changes.dots.insert(changes.dots.end(), from, from + bandDots);
    }
    return changes;
}

}  // namespace

ScreenChanges changesSince(Generation seen) {
    std::lock_guard<std::mutex> guard(feed.lock);
    return changesHeld(seen);
}

std::shared_ptr<const std::string> nextEvent(Generation& seen) {
    // One viewer makes an event at a time, so the others that take the same step find it made; the
    // runs are made outside the feed's lock, which the program's thread takes.
    std::lock_guard<std::mutex> making(feed.makingLock);
    std::unique_lock<std::mutex> guard(feed.lock);
    // The event found may end before the newest generation. As `seen` becomes its end and not the
    // newest, the viewer's next wait returns at once and the next call brings the rest.
    if (feed.made && feed.madeFrom == seen) {
        seen = feed.madeTo;
        return feed.made;
    }
    const ScreenChanges changes = changesHeld(seen);
    guard.unlock();
    auto made = std::make_shared<const std::string>(eventText(changes));
    guard.lock();
    feed.madeFrom = seen;
    // Taken from the copy, not from the feed: a picture may have been published while the lock was
    // free, and this event does not hold it.
    feed.madeTo = changes.generation;
    feed.made = made;
    seen = changes.generation;
    return made;
}

// Alarms and helm go in as they stand, so they must be valid JSON without line breaks, since a
// line break would end the event's data line. The helm field is left out until figures have been
// published.
std::string eventText(const ScreenChanges& changes) {
    std::string text = "event: screen\ndata: {\"generation\":" + std::to_string(changes.generation);
    char published[48];
    std::snprintf(published, sizeof published, ",\"published\":%.1f", changes.publishedMs);
    text += published;
    text += ",\"whole\":";
    text += changes.whole ? "true" : "false";
    text += ",\"palette\":[";
    for (int colour = 0; colour < 8; ++colour) {
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "%s\"#%02x%02x%02x\"", colour ? "," : "", changes.palette[colour][0],
                      changes.palette[colour][1], changes.palette[colour][2]);
        text += rgb;
    }
    text += "],\"alarms\":" + changes.alarms;
    if (!changes.helm.empty()) text += ",\"helm\":" + changes.helm;
    text += ",\"language\":\"" + changes.language + "\",\"bands\":[";
    for (std::size_t i = 0; i < changes.bands.size(); ++i) {
        text += (i ? ",[" : "[") + std::to_string(changes.bands[i]) + ",\"";
        // The dots lie packed in the order of `bands`, so the place in the list, not the band's
        // number, finds them.
        appendBase64(text, runsOf(changes.dots.data() + i * bandDots, bandDots));
        text += "\"]";
    }
    // The blank line ends the event; a browser does not hand the event on before it.
    text += "]}\n\n";
    return text;
}

// Anything but "en" becomes "ja", so the text needs no escaping in the event. openFeed leaves it
// as set, and setting it wakes no viewer.
void setPageLanguage(const std::string& language) {
    std::lock_guard<std::mutex> guard(feed.lock);
    feed.language = language == "en" ? "en" : "ja";
}

void openFeed() {
    std::lock_guard<std::mutex> guard(feed.lock);
    feed.open = true;
    feed.generation = 0;
    feed.bandGeneration.fill(0);
    feed.dots.clear();
    feed.alarms = "[]";
    feed.helm.clear();
    // Generations start again from 0, so an event kept from the last feed could match a new
    // viewer's step and show it the old screen.
    feed.made.reset();
}

void closeFeed() {
    {
        std::lock_guard<std::mutex> guard(feed.lock);
        // Set under the lock, so that a viewer cannot test the flag, miss the change and then
        // sleep through the notification.
        feed.open = false;
    }
    feed.pictureArrived.notify_all();
}

}  // namespace platform::web
