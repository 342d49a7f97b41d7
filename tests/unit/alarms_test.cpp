// The alarm service: what stands, what rings and when, and what an answer does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../src/features/alarms/alarms.h"

namespace {

// Drives the alarm service through its free functions, with the time handed in as seconds so that
// no test has to wait. The service's state outlives a test, hence the reset both before and after.
// A test raises alarms, asks for the strokes due, then answers, updates or clears them and looks
// at what still stands, what is shown and whether anything rings.
class Alarms : public ::testing::Test {
protected:
    void SetUp() override { alarms::resetState(); }
    void TearDown() override { alarms::resetState(); }
};

// The strokes rung at each of the given seconds, as the program asks at every wait.
std::vector<int> strokesAt(const std::vector<double>& seconds) {
    std::vector<int> strokes;
    // Asking changes the state: a ring once handed out is not due again until the interval has
    // passed. The seconds therefore have to be asked one by one, in ascending order.
    for (double at : seconds) strokes.push_back(alarms::strokesDue(at));
    return strokes;
}

TEST_F(Alarms, ANewAlarmRingsAtOnceAndAgainUntilAnswered) {
    EXPECT_EQ(alarms::strokesDue(0), 0) << "nothing stands";
    alarms::raise(alarms::Kind::Approach, "CPA", 211000001u, alarms::Place{50, 1}, 10);
    // Both values come from the service, so the expectations follow a change of either as long as
    // the interval stays above one second. At exactly 1 the fifth time asked, 10 + again + 1,
    // would itself be due.
    const int ring = alarms::strokesPerRing;
    const double again = alarms::ringAgainSeconds;
    EXPECT_EQ(strokesAt({10, 10.5, 10 + again - 0.1, 10 + again, 10 + again + 1, 10 + 2 * again}),
              (std::vector<int>{ring, 0, 0, ring, 0, ring}));
    EXPECT_TRUE(alarms::ringing());
    EXPECT_TRUE(alarms::answerRinging());
    EXPECT_FALSE(alarms::ringing());
    // Both times lie at or past the moment of another ring, so the zeros come from the answer and
    // not from the interval.
    EXPECT_EQ(strokesAt({10 + 3 * again, 10 + 10 * again}), (std::vector<int>{0, 0})) << "answered: silent";
    // Answered, it stays shown until it is gone.
    ASSERT_TRUE(alarms::shown());
    EXPECT_EQ(alarms::shown()->state, alarms::State::Answered);
    EXPECT_FALSE(alarms::answerRinging()) << "no alarm rings: the press is no answer";
    alarms::clear(alarms::Kind::Approach, 211000001u);
    EXPECT_FALSE(alarms::shown());
    EXPECT_TRUE(alarms::standing().empty());
}

TEST_F(Alarms, AnAlarmThatGoesByItselfStopsRinging) {
    const std::uint64_t id = alarms::raise(alarms::Kind::LostTarget, "lost", 211000001u, std::nullopt, 0);
    EXPECT_EQ(alarms::strokesDue(0), alarms::strokesPerRing);
    alarms::clear(id);
    // The second ring would have come at this moment had the alarm still stood.
    EXPECT_EQ(alarms::strokesDue(alarms::ringAgainSeconds), 0);
    EXPECT_FALSE(alarms::ringing());
}

TEST_F(Alarms, OneAlarmPerKindAndTarget) {
    const std::uint64_t first = alarms::raise(alarms::Kind::Approach, "one", 211000001u, std::nullopt, 0);
    alarms::raise(alarms::Kind::Approach, "two", 211000002u, std::nullopt, 0);
    // Same target as the first alarm but another kind, so it stands beside it instead of replacing
    // it.
    alarms::raise(alarms::Kind::LostTarget, "three", 211000001u, std::nullopt, 0);
    EXPECT_EQ(alarms::standing().size(), 3u);
    EXPECT_EQ(alarms::strokesDue(0), alarms::strokesPerRing) << "one ring for all raised at once";
    EXPECT_TRUE(alarms::answerRinging());
    // Raised again while it stands: brought up to date, still answered, no new ring.
    EXPECT_EQ(alarms::raise(alarms::Kind::Approach, "one again", 211000001u, alarms::Place{1, 2}, 3), first);
    // Still three: raising the same kind and target gave back the first id and added nothing.
    EXPECT_EQ(alarms::standing().size(), 3u);
    EXPECT_EQ(alarms::find(alarms::Kind::Approach, 211000001u)->text, "one again");
    EXPECT_EQ(alarms::find(alarms::Kind::Approach, 211000001u)->state, alarms::State::Answered);
    EXPECT_EQ(alarms::strokesDue(4), 0);
    // A new one rings at once although the last ring was a moment ago, and shows over the
    // answered ones.
    alarms::raise(alarms::Kind::Sart, "SART", 970000001u, alarms::Place{1, 2}, 4);
    EXPECT_EQ(alarms::strokesDue(4), alarms::strokesPerRing);
    EXPECT_EQ(alarms::shown()->kind, alarms::Kind::Sart);
    alarms::raise(alarms::Kind::Arrival, "arrived", std::nullopt, std::nullopt, 5);
    EXPECT_EQ(alarms::shown()->kind, alarms::Kind::Arrival) << "the newest ringing one";
    alarms::answerRinging();
    // One press answers both ringing alarms. Had the SART alarm gone on ringing, it would be shown
    // here over the answered arrival.
    EXPECT_EQ(alarms::shown()->kind, alarms::Kind::Arrival) << "then the newest answered one";
    // Bringing the first alarm up to date at 3 seconds did not move it behind the later ones.
    EXPECT_EQ(alarms::standing().front().id, first) << "oldest first";
}

TEST_F(Alarms, ChangesAreCountedForTheViews) {
    // The count is compared with earlier readings and not with fixed numbers, so the test does not
    // depend on where it starts.
    const std::uint64_t before = alarms::changeCount();
    const std::uint64_t id = alarms::raise(alarms::Kind::Approach, "a", 1u, std::nullopt, 0);
    const std::uint64_t raised = alarms::changeCount();
    EXPECT_GT(raised, before);
    alarms::update(id, "a", std::nullopt, std::nullopt);
    EXPECT_EQ(alarms::changeCount(), raised) << "nothing changed";
    alarms::update(id, "b", std::nullopt, alarms::Place{1, 1});
    EXPECT_GT(alarms::changeCount(), raised);
    EXPECT_EQ(alarms::find(alarms::Kind::Approach, 1u)->reckonedPlace->latitudeDegrees, 1);
}

TEST_F(Alarms, KindNamesAsTheDumpGivesThem) {
    EXPECT_EQ(alarms::kindName(alarms::Kind::Approach), "approach");
    EXPECT_EQ(alarms::kindName(alarms::Kind::LostTarget), "lost-target");
    EXPECT_EQ(alarms::kindName(alarms::Kind::Sart), "sart");
    EXPECT_EQ(alarms::kindName(alarms::Kind::NoFix), "no-fix");
    EXPECT_EQ(alarms::kindName(alarms::Kind::Arrival), "arrival");
    EXPECT_EQ(alarms::stateName(alarms::State::Answered), "answered");
}

}  // namespace
