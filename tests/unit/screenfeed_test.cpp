// The web view's copy of the screen, and the events its viewers are sent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/palette.h"
#include "platform/web/screenfeed.h"

namespace {

using namespace platform::web;

// The colour numbers of the bands of an event, decoded as the page decodes them.
std::vector<std::uint8_t> decodeRuns(const std::string& base64) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : base64) {
        if (c == '=') break;
        bits = bits << 6 | static_cast<unsigned>(digits.find(c));
        if ((count += 6) >= 8) bytes.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
    }
    std::vector<std::uint8_t> dots;
    for (std::uint8_t run : bytes) dots.insert(dots.end(), (run >> 3) + 1, run & 7);
    return dots;
}

// The bands of an event: "[band,"runs"]" pairs after "bands":[.
std::vector<std::pair<int, std::vector<std::uint8_t>>> eventBands(const std::string& text) {
    std::vector<std::pair<int, std::vector<std::uint8_t>>> bands;
    std::size_t at = text.find("\"bands\":[") + 8;
    while ((at = text.find('[', at + 1)) != std::string::npos) {
        const std::size_t quote = text.find('"', at);
        const std::size_t end = text.find('"', quote + 1);
        bands.emplace_back(std::stoi(text.substr(at + 1, quote - at - 2)), decodeRuns(text.substr(quote + 1, end - quote - 1)));
        at = end;
    }
    return bands;
}

constexpr std::size_t bandDots = 640 * 16;

TEST(WebScreenFeed, EachViewerGetsWhatChangedSinceItsOwnPicture) {
    openFeed();
    std::vector<std::uint8_t> screen(640 * 400, 0);
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i / 7 % 8);
    const auto& day = platform::paletteColours(platform::Palette::Day);
    EXPECT_EQ(waitForPicture(0, std::chrono::milliseconds(1)), FeedWait::Quiet);
    publishScreen(screen.data(), day);
    ASSERT_EQ(waitForPicture(0, std::chrono::milliseconds(1)), FeedWait::Changed);

    // A new viewer gets the whole screen, and its event decodes to the very dots.
    const ScreenChanges first = changesSince(0);
    EXPECT_TRUE(first.whole);
    const std::string text = eventText(first);
    EXPECT_EQ(text.rfind("event: screen\ndata: {", 0), 0u);
    EXPECT_NE(text.find("\"#0000ff\""), std::string::npos);
    const auto bands = eventBands(text);
    ASSERT_EQ(bands.size(), 25u);
    for (const auto& [band, dots] : bands)
        EXPECT_TRUE(std::equal(dots.begin(), dots.end(), screen.begin() + band * bandDots) && dots.size() == bandDots)
            << "band " << band;

    // The same picture again is no new picture; a dot in band 3 and one in band 20 are.
    publishScreen(screen.data(), day);
    EXPECT_EQ(waitForPicture(first.generation, std::chrono::milliseconds(1)), FeedWait::Quiet);
    screen[3 * bandDots + 100] ^= 1;
    publishScreen(screen.data(), day);
    const ScreenChanges second = changesSince(first.generation);
    EXPECT_FALSE(second.whole);
    EXPECT_EQ(second.bands, (std::vector<int>{3}));
    screen[20 * bandDots] ^= 2;
    publishScreen(screen.data(), day);
    // A viewer one picture behind gets band 20; one two pictures behind gets both at once.
    EXPECT_EQ(changesSince(second.generation).bands, (std::vector<int>{20}));
    EXPECT_EQ(changesSince(first.generation).bands, (std::vector<int>{3, 20}));
    const auto decoded = eventBands(eventText(changesSince(first.generation)));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_TRUE(std::equal(decoded[1].second.begin(), decoded[1].second.end(), screen.begin() + 20 * bandDots));

    // Another palette is a new picture with no band changed; most bands changed send the whole.
    const Generation beforePalette = changesSince(0).generation;
    publishScreen(screen.data(), platform::paletteColours(platform::Palette::Night));
    const ScreenChanges night = changesSince(beforePalette);
    EXPECT_GT(night.generation, beforePalette);
    EXPECT_TRUE(night.bands.empty());
    EXPECT_EQ(night.palette[7][0], platform::paletteColours(platform::Palette::Night)[7][0]);
    for (auto& dot : screen) dot = 7 - dot;
    publishScreen(screen.data(), day);
    EXPECT_TRUE(changesSince(night.generation).whole);

    closeFeed();
    EXPECT_EQ(waitForPicture(0, std::chrono::seconds(10)), FeedWait::Closed);
    publishScreen(screen.data(), day);
}

// Viewers that take the same step are handed the same event, made once; each ends at the latest
// picture whatever step it took.
TEST(WebScreenFeed, TheAlarmsTravelWithThePictures) {
    openFeed();
    std::vector<std::uint8_t> screen(640 * 400, 0);
    publishScreen(screen.data(), platform::paletteColours(platform::Palette::Day));
    const ScreenChanges before = changesSince(0);
    EXPECT_EQ(before.alarms, "[]");
    // A change of the alarms is an event of its own, without bands; the same alarms again is none.
    const std::string ringing = R"([{"kind":"approach","text":"接近","state":"new"}])";
    publishAlarms(ringing);
    ASSERT_EQ(waitForPicture(before.generation, std::chrono::milliseconds(1)), FeedWait::Changed);
    const ScreenChanges alarm = changesSince(before.generation);
    EXPECT_TRUE(alarm.bands.empty());
    EXPECT_EQ(alarm.alarms, ringing);
    EXPECT_NE(eventText(alarm).find("\"alarms\":" + ringing + ","), std::string::npos);
    // The page's own words follow the screens' language, Japanese unless asked otherwise.
    EXPECT_NE(eventText(alarm).find("\"language\":\"ja\""), std::string::npos);
    setPageLanguage("en");
    EXPECT_NE(eventText(changesSince(0)).find("\"language\":\"en\""), std::string::npos);
    setPageLanguage("ja");
    publishAlarms(ringing);
    EXPECT_EQ(waitForPicture(alarm.generation, std::chrono::milliseconds(1)), FeedWait::Quiet);
    EXPECT_EQ(changesSince(0).alarms, ringing) << "a new viewer hears of them at once";
    closeFeed();
}

TEST(WebScreenFeed, AStepsEventIsMadeOnceForAllItsViewers) {
    openFeed();
    std::vector<std::uint8_t> screen(640 * 400, 1);
    const auto& day = platform::paletteColours(platform::Palette::Day);
    publishScreen(screen.data(), day);
    Generation first = 0, second = 0;
    const auto made = nextEvent(first);
    EXPECT_EQ(nextEvent(second), made);
    EXPECT_EQ(first, second);
    EXPECT_NE(made->find("\"whole\":true"), std::string::npos);
    screen[5 * bandDots] = 2;
    publishScreen(screen.data(), day);
    const auto step = nextEvent(first);
    EXPECT_NE(step, made);
    EXPECT_EQ(eventBands(*step).size(), 1u);
    EXPECT_EQ(nextEvent(second), step);
    // A viewer new to a feed with pictures gets the whole screen as it is now.
    Generation late = 0;
    const auto whole = nextEvent(late);
    EXPECT_EQ(late, first);
    const auto bands = eventBands(*whole);
    ASSERT_EQ(bands.size(), 25u);
    EXPECT_EQ(bands[5].second[0], 2);
    closeFeed();
}

}  // namespace
