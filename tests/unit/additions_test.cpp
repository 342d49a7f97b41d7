// The installed additions: their hooks run in the order of installation, the chart's overlay and
// the keys reach the ones that bind them, and removing them gives the program back as the seed's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/overlay.h"
#include "features/addition.h"
#include "platform/common/keyqueue.h"
#include "platform/keyboard.h"
#include "top/additions.h"

namespace {

using features::Addition;
using features::FixStage;
using platform::EventKey;

std::vector<std::string> calls;

void note(const std::string& what) { calls.push_back(what); }

// Two additions, "first" and "second", that note each hook as it is called.
Addition first() {
    Addition a;
    a.name = "first";
    a.afterFix = [](FixStage stage) { note("first fix " + std::to_string(static_cast<int>(stage))); };
    a.readerTimedOut = [] { note("first quiet"); };
    a.overlay = {[](chart::OverlayFigures) { note("first draw"); }, [] { note("first off"); }};
    a.keys[0] = {EventKey::F7, "一", [] { note("first f7"); }};
    a.keys[1] = {EventKey::F5, nullptr, [] { note("first f5 at once"); }, features::KeyTaking::AtOnce};
    a.stateSection = [] { return std::string("{\"n\": 1}"); };
    return a;
}

Addition second() {
    Addition a;
    a.name = "second";
    a.afterFix = [](FixStage stage) { note("second fix " + std::to_string(static_cast<int>(stage))); };
    a.overlay = {[](chart::OverlayFigures) { note("second draw"); }, [] { note("second off"); }};
    return a;
}

class AdditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        platform::clearKeyQueue();
        platform::disableAllEvents();
    }
    void TearDown() override {
        top::removeAdditions();
        platform::clearKeyQueue();
        platform::disableAllEvents();
    }
    static void press(EventKey key) { platform::pushKeyPress({true, key, ""}); }
};

TEST_F(AdditionsTest, NoneInstalledLeavesEveryMomentToTheSeed) {
    top::additionsAfterFix(FixStage::Taken);
    top::additionsReaderTimedOut();
    chart::drawOverlay(chart::OverlayFigures::Afresh);
    chart::takeOverlayOff();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(top::additionCommandOfKey(EventKey::F7), nullptr);
    EXPECT_EQ(top::additionStateSections(), "");
}

TEST_F(AdditionsTest, HooksRunInTheOrderOfInstallationAndTheOverlayComesOffInReverse) {
    top::installAddition(first());
    top::installAddition(second());
    top::additionsAfterFix(FixStage::Taken);
    top::additionsAfterFix(FixStage::RouteStepped);
    top::additionsReaderTimedOut();
    chart::drawOverlay(chart::OverlayFigures::Afresh);
    chart::takeOverlayOff();
    const std::vector<std::string> expected = {"first fix 0", "second fix 0", "first fix 2", "second fix 2",
                                               "first quiet", "first draw",   "second draw", "second off",
                                               "first off"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(top::additionStateSections(), ", \"first\": {\"n\": 1}");
}

TEST_F(AdditionsTest, KeysAreTakenAsCommandsOrAtOnceAndGoBackWhenRemoved) {
    top::installAddition(first());
    top::installAddition(second());
    // f7 is a command: found for the run loop, its event switched on with the navigation keys.
    const features::KeyBinding* binding = top::additionCommandOfKey(EventKey::F7);
    ASSERT_NE(binding, nullptr);
    binding->command();
    EXPECT_EQ(calls, std::vector<std::string>{"first f7"});
    EXPECT_FALSE(platform::eventEnabled(EventKey::F7));
    top::enableAdditionKeys();
    EXPECT_TRUE(platform::eventEnabled(EventKey::F7));
    // f5 is taken at once: its action runs where the press arrives, which never joins the queue.
    EXPECT_EQ(top::additionCommandOfKey(EventKey::F5), nullptr);
    platform::enableEvent(EventKey::F5, platform::Switch::On);
    press(EventKey::F5);
    EXPECT_EQ(calls.back(), "first f5 at once");
    EXPECT_TRUE(platform::keyQueueEmpty());

    top::removeAdditions();
    EXPECT_EQ(top::additionCommandOfKey(EventKey::F7), nullptr);
    calls.clear();
    press(EventKey::F5);
    EXPECT_TRUE(calls.empty());
    EXPECT_THROW(platform::stepBoundary(), platform::KeyEvent);
    chart::drawOverlay(chart::OverlayFigures::Afresh);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
