// The key queue: which press a poll, a step boundary and a wait for the receiver take, which are
// lost, and how a pause ends.
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "../support/fake_backend.h"
#include "platform/common/keyqueue.h"
#include "platform/keyboard.h"

#include <poll.h>

namespace {

using platform::EventKey;
using platform::KeyPress;

// An ordinary press. The F1 is only a filler, since the event field counts for nothing while
// isEvent is false.
KeyPress key(const std::string& code) { return KeyPress{false, EventKey::F1, code}; }
KeyPress event(EventKey k) { return KeyPress{true, k, ""}; }

// The tests' backend: time moves only when the program waits, and presses arrive at set times.
using testsupport::FakeBackend;

// The queue, the event switches and the installed backend belong to the whole process, so each
// test has to start from a cleared state and leave one behind.
class KeyQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::clearKeyQueue();
        platform::disableAllEvents();
    }
    void TearDown() override {
        // The backends are locals of the test bodies and are gone by now, so the pointer to one is
        // dropped before the other platform calls.
        platform::installBackend(nullptr);
        platform::clearKeyQueue();
        platform::disableAllEvents();
    }
};

// The ordinary key codes left in the queue (with every event off, event presses are lost).
std::vector<std::string> drainQueue() {
    std::vector<std::string> left;
    platform::disableAllEvents();
    // Asking first matters: inkey on an empty queue waits a frame when a backend is installed,
    // which would move the test's clock.
    while (!platform::keyQueueEmpty()) {
        std::string code = platform::inkey();
        // An empty code means that inkey lost an event press and found no key behind it, so there
        // is nothing to list.
        if (!code.empty()) left.push_back(code);
    }
    return left;
}

enum class Operation { StepBoundary, Inkey, WaitingForReceiver, KeyWaiting };

TEST_F(KeyQueueTest, TakesLosesAndKeepsPressesByTheRules) {
    struct Case {
        const char* name;
        std::vector<KeyPress> queue;
        std::vector<EventKey> enabled;
        Operation operation;
        std::optional<EventKey> thrown;
        std::string returned;  // inkey's code; "1"/"0" for keyWaiting
        std::vector<KeyPress> left;
    };
    // The arrow's code starts with a zero byte, so its strings are built with a length of 2; from
    // the bare literal they would come out empty. The last three cases for the receiver show that
    // the wait looks past ordinary keys: with a, F1 and F2 queued and both events on, F1 is thrown
    // while a and F2 stay.
    const std::vector<Case> cases = {
        {"inkey returns the ordinary key at the head", {key("a"), key("b")}, {}, Operation::Inkey, {}, "a", {key("b")}},
        {"inkey on an empty queue returns nothing", {}, {}, Operation::Inkey, {}, "", {}},
        {"inkey returns an arrow's two-byte code whole", {key(std::string("\0H", 2))}, {}, Operation::Inkey, {},
         std::string("\0H", 2), {}},
        {"an enabled event at the head is taken at a step boundary", {event(EventKey::F1), key("a")}, {EventKey::F1},
         Operation::StepBoundary, EventKey::F1, "", {key("a")}},
        {"a disabled event at the head is lost", {event(EventKey::F2), key("a")}, {EventKey::F1},
         Operation::StepBoundary, {}, "", {key("a")}},
        {"lost presses before an enabled one at the head", {event(EventKey::F2), event(EventKey::F3), key("a")},
         {EventKey::F3}, Operation::StepBoundary, EventKey::F3, "", {key("a")}},
        {"an event behind an ordinary key waits at a step boundary", {key("a"), event(EventKey::F1)}, {EventKey::F1},
         Operation::StepBoundary, {}, "", {key("a"), event(EventKey::F1)}},
        {"inkey takes the ordinary key before an event", {key("a"), event(EventKey::F1)}, {EventKey::F1},
         Operation::Inkey, {}, "a", {event(EventKey::F1)}},
        {"inkey takes an enabled event at the head", {event(EventKey::Stop), key("a")}, {EventKey::Stop},
         Operation::Inkey, EventKey::Stop, "", {key("a")}},
        {"inkey loses a disabled event and returns the key behind it", {event(EventKey::F10), key("a")}, {},
         Operation::Inkey, {}, "a", {}},
        {"waiting for the receiver takes an event behind keys", {key("a"), key("b"), event(EventKey::F4)},
         {EventKey::F4}, Operation::WaitingForReceiver, EventKey::F4, "", {key("a"), key("b")}},
        {"waiting for the receiver loses disabled events and keeps keys", {key("a"), event(EventKey::F5), key("b")},
         {}, Operation::WaitingForReceiver, {}, "", {key("a"), key("b")}},
        {"waiting for the receiver takes the first enabled event only",
         {key("a"), event(EventKey::F1), event(EventKey::F2)}, {EventKey::F1, EventKey::F2},
         Operation::WaitingForReceiver, EventKey::F1, "", {key("a"), event(EventKey::F2)}},
        {"keyWaiting sees a key without taking it", {key("x")}, {}, Operation::KeyWaiting, {}, "1", {key("x")}},
        {"keyWaiting does not count a lost press", {event(EventKey::F6)}, {}, Operation::KeyWaiting, {}, "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test and not once for each case, so the cases clear the
        // shared state themselves.
        platform::clearKeyQueue();
        platform::disableAllEvents();
        for (const KeyPress& press : c.queue) platform::pushKeyPress(press);
        // The presses went in while every event was off, and an enabled one is still taken: the
        // switch counts when the queue is looked at, not when the key is pushed.
        for (EventKey k : c.enabled) platform::enableEvent(k, platform::Switch::On);
        std::optional<EventKey> thrown;
        std::string returned;
        // An event leaves the platform call as an exception, so returned keeps its empty string
        // whenever thrown is set. The cases with an event therefore expect both.
        try {
            switch (c.operation) {
            case Operation::StepBoundary: platform::stepBoundary(); break;
            case Operation::Inkey: returned = platform::inkey(); break;
            case Operation::WaitingForReceiver: platform::takeEventsWhileWaitingForReceiver(); break;
            case Operation::KeyWaiting: returned = platform::keyWaiting() ? "1" : "0"; break;
            }
        } catch (const platform::KeyEvent& e) {
            thrown = e.key;
        }
        EXPECT_EQ(thrown, c.thrown);
        EXPECT_EQ(returned, c.returned);
        // Take what is left with every event on, so events show up in their places.
        std::vector<std::string> left, expected;
        // Events are written as the word and their number, the same form the loop below gives
        // those it catches, so keys and events can be compared in one list.
        for (const KeyPress& press : c.left)
            expected.push_back(press.isEvent ? "event " + std::to_string(static_cast<int>(press.event)) : press.code);
        // An event still switched off would be lost by inkey and missing from the list. The cast
        // relies on the event keys being numbered from 1 to eventKeyCount.
        for (int k = 1; k <= platform::eventKeyCount; ++k) platform::enableEvent(static_cast<EventKey>(k), platform::Switch::On);
        while (!platform::keyQueueEmpty()) {
            try {
                // Takes one press a turn, a key by its return value and an event by the exception,
                // so the list keeps the order of the queue.
                left.push_back(platform::inkey());
            } catch (const platform::KeyEvent& e) {
                left.push_back("event " + std::to_string(static_cast<int>(e.key)));
            }
        }
        EXPECT_EQ(left, expected);
    }
}

TEST_F(KeyQueueTest, EventsAreSwitchedOneByOne) {
    platform::enableEvent(EventKey::F8, platform::Switch::On);
    platform::enableEvent(EventKey::Stop, platform::Switch::On);
    // Switching F8 off again must leave Stop on, which shows that each key has a switch of its
    // own.
    platform::enableEvent(EventKey::F8, platform::Switch::Off);
    EXPECT_FALSE(platform::eventEnabled(EventKey::F8));
    EXPECT_TRUE(platform::eventEnabled(EventKey::Stop));
    EXPECT_FALSE(platform::eventEnabled(EventKey::F1));
    platform::disableAllEvents();
    EXPECT_FALSE(platform::eventEnabled(EventKey::Stop));
}

TEST_F(KeyQueueTest, WithoutABackendNothingWaits) {
    EXPECT_EQ(platform::inkey(), "");
    EXPECT_NO_THROW(platform::stepBoundary());
    // False is also the answer of a pause that ran its whole time; true is kept for one that a key
    // ended.
    EXPECT_FALSE(platform::pauseSeconds(1));
}

TEST_F(KeyQueueTest, AnEmptyPollWaitsOneFrame) {
    FakeBackend backend;
    platform::installBackend(&backend);
    EXPECT_EQ(platform::inkey(), "");
    EXPECT_EQ(backend.frames, 1);
    // One frame is a sixtieth of a second on the backend's clock, so a program that polls in a
    // loop lets time pass.
    EXPECT_NEAR(backend.now, 1.0 / 60, 1e-9);
}

TEST_F(KeyQueueTest, PauseEndsAtItsTimeOrOnAKey) {
    // The field endsAt is the backend's clock after the pause, and left holds the ordinary keys
    // still queued then. An event that is taken throws out of the pause, so endedByKey stays false
    // in that case.
    struct Case {
        const char* name;
        std::vector<FakeBackend::Arrival> arrivals;
        std::vector<EventKey> enabled;
        double seconds;
        bool endedByKey;
        std::optional<EventKey> thrown;
        double endsAt;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"no key: the whole time", {}, {}, 2, false, {}, 2, {}},
        {"a key ends it early and stays queued", {{0.25, key("s")}}, {}, 1, true, {}, 0.25, {"s"}},
        {"a key after the end is not seen", {{1.5, key("s")}}, {}, 1, false, {}, 1, {}},
        {"a disabled event is lost and the pause goes on", {{0.25, event(EventKey::F3)}}, {}, 1, false, {}, 1, {}},
        {"an enabled event is taken while it waits", {{0.5, event(EventKey::F9)}}, {EventKey::F9}, 1, false,
         EventKey::F9, 0.5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::clearKeyQueue();
        platform::disableAllEvents();
        // A new backend for each case puts the clock back to 0, which is what endsAt and the
        // arrival times count from.
        FakeBackend backend;
        backend.arrivals = c.arrivals;
        platform::installBackend(&backend);
        for (EventKey k : c.enabled) platform::enableEvent(k, platform::Switch::On);
        std::optional<EventKey> thrown;
        bool endedByKey = false;
        try {
            endedByKey = platform::pauseSeconds(c.seconds);
        } catch (const platform::KeyEvent& e) {
            thrown = e.key;
        }
        EXPECT_EQ(endedByKey, c.endedByKey);
        EXPECT_EQ(thrown, c.thrown);
        // Read before the queue is drained, because draining calls inkey, and that can wait and
        // move the clock.
        EXPECT_NEAR(backend.now, c.endsAt, 1e-9);
        EXPECT_EQ(drainQueue(), c.left);
        // The backend ends with this turn of the loop, so it is taken out before its pointer goes
        // stale.
        platform::installBackend(nullptr);
    }
}

TEST_F(KeyQueueTest, PauseWithAKeyAlreadyQueuedEndsAtOnce) {
    FakeBackend backend;
    platform::installBackend(&backend);
    platform::pushKeyPress(key("m"));
    EXPECT_TRUE(platform::pauseSeconds(1));
    // The clock has not moved at all: the queue is looked at before the first wait.
    EXPECT_EQ(backend.now, 0);
    EXPECT_EQ(drainQueue(), std::vector<std::string>{"m"});
}

TEST_F(KeyQueueTest, WaitKeyWaitsForTheNextOrdinaryKey) {
    FakeBackend backend;
    // F2 is off, so its press at 3 s is lost and does not end the wait. The key comes only at 70
    // s, and the wait has no time limit that would end it sooner.
    backend.arrivals = {{3, event(EventKey::F2)}, {70, key("z")}};
    platform::installBackend(&backend);
    EXPECT_EQ(platform::waitKey(), "z");
    EXPECT_NEAR(backend.now, 70, 1e-9);
}

TEST_F(KeyQueueTest, AHeldEventKeepsItsPressesUntilItIsOnAgain) {
    FakeBackend backend;
    platform::installBackend(&backend);
    for (EventKey k : {EventKey::F3, EventKey::F4}) platform::holdEvent(k);
    platform::enableEvent(EventKey::F1, platform::Switch::On);
    // Pressed while held: neither taken nor lost, and no hindrance to the keys behind them or to a
    // pause, which goes on to its end as for a lost press.
    backend.arrivals = {{0.2, event(EventKey::F4)}, {0.3, key("a")}, {0.4, event(EventKey::F3)}};
    // The held F4 at 0.2 s does not end the pause; the a at 0.3 s does. F3 is due at 0.4 s and so
    // arrives only in the second pause, which runs from 0.3 to 0.8 s.
    EXPECT_TRUE(platform::pauseSeconds(1));
    EXPECT_EQ(platform::inkey(), "a");
    EXPECT_FALSE(platform::pauseSeconds(0.5));
    EXPECT_NO_THROW(platform::stepBoundary());
    // Held presses do not count here: the queue says it is empty although F4 and F3 are both still
    // kept.
    EXPECT_TRUE(platform::keyQueueEmpty());
    // Each is taken at the first step boundary after it is on again, in the order pressed.
    platform::enableEvent(EventKey::F3, platform::Switch::On);
    // F3 is switched on first, yet F4 comes out first, because the order of the presses decides
    // and not that of the switching.
    platform::enableEvent(EventKey::F4, platform::Switch::On);
    try {
        platform::stepBoundary();
        ADD_FAILURE() << "the kept f4 was not taken";
    } catch (const platform::KeyEvent& taken) {
        EXPECT_EQ(taken.key, EventKey::F4);
    }
    // A step boundary hands over one event at most, so F3 needs a second one.
    try {
        platform::stepBoundary();
        ADD_FAILURE() << "the kept f3 was not taken";
    } catch (const platform::KeyEvent& taken) {
        EXPECT_EQ(taken.key, EventKey::F3);
    }
    // Switched off plainly, as the old receivers' reader does, a press is lost again.
    platform::enableEvent(EventKey::F4, platform::Switch::Off);
    platform::pushKeyPress(event(EventKey::F4));
    platform::stepBoundary();
    // The press was lost at the step boundary while F4 was off, so switching it on afterwards
    // brings nothing back. This is the difference from holding.
    platform::enableEvent(EventKey::F4, platform::Switch::On);
    EXPECT_NO_THROW(platform::stepBoundary());
}

// Presses of other threads (the web page's keys) join the queue in the order made, behind what
// was in it, the next time the program looks; the descriptor is readable exactly while some wait.
TEST_F(KeyQueueTest, PressesOfOtherThreadsJoinTheQueueInOrder) {
    auto readable = [] {
        // A timeout of 0 makes poll answer at once, and a result of 1 means that the descriptor is
        // readable.
        pollfd look{platform::keyArrivalDescriptor(), POLLIN, 0};
        return ::poll(&look, 1, 0) == 1;
    };
    // Has to hold before readable is of use: poll passes over a negative descriptor, so the answer
    // would be false whatever was waiting.
    ASSERT_GE(platform::keyArrivalDescriptor(), 0);
    EXPECT_FALSE(readable());
    platform::pushKeyPress(key("a"));
    std::thread page([] {
        for (const char* code : {"b", "c", "d"}) platform::pushKeyPressFromAnotherThread(key(code));
        platform::pushKeyPressFromAnotherThread(event(EventKey::F3));
    });
    // With the thread joined, its four presses are all made before the checks, so the outcome does
    // not depend on timing.
    page.join();
    EXPECT_TRUE(readable());
    platform::enableEvent(EventKey::F3, platform::Switch::On);
    // The a was queued first and is returned first, but the same call also brings in the other
    // thread's presses. That is why the descriptor is no longer readable and nothing is left to
    // take over.
    EXPECT_EQ(platform::inkey(), "a");
    EXPECT_FALSE(readable());
    EXPECT_FALSE(platform::takeKeysFromOtherThreads());
    for (const char* code : {"b", "c", "d"}) EXPECT_EQ(platform::inkey(), code);
    // The event stands at the head now: taken at the next step boundary as the window's f3 is.
    try {
        platform::stepBoundary();
        ADD_FAILURE() << "the page's f3 was not taken";
    } catch (const platform::KeyEvent& taken) {
        EXPECT_EQ(taken.key, EventKey::F3);
    }
}

}  // namespace

namespace {

int watched = 0;
// What the Escape handler returns: true means the press was its answer and is used up, false lets
// it go on into the queue.
bool answers = true;
int answered = 0;

TEST_F(KeyQueueTest, AKeyTakenAtOnceJoinsTheQueueOnlyWhenItIsNoAnswer) {
    answered = 0;
    // The handler reads answers when it is called, so the test can change the reply without
    // registering it again.
    platform::takeKeyAtOnce(platform::keyEscape, [] {
        ++answered;
        return answers;
    });
    answers = true;
    platform::pushKeyPress(key("\x1b"));
    platform::pushKeyPress(key("a"));
    // No inkey has run yet, so the handler was called during the push itself, and only for Escape:
    // the a did not count.
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(drainQueue(), (std::vector<std::string>{"a"})) << "the answer is taken, the other key stays";
    answers = false;
    platform::pushKeyPress(key("\x1b"));
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(drainQueue(), (std::vector<std::string>{"\x1b"})) << "no answer: Escape as ever";
    // A null handler ends the special treatment: the count stays at 2 and Escape queues like other
    // keys. Left in place, the handler could catch Escape in later tests.
    platform::takeKeyAtOnce(platform::keyEscape, nullptr);
    platform::pushKeyPress(key("\x1b"));
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(drainQueue(), (std::vector<std::string>{"\x1b"}));
}

TEST_F(KeyQueueTest, TheWaitWatcherRunsAtEveryKindOfWait) {
    FakeBackend backend;
    backend.receiverBytes.clear();
    platform::installBackend(&backend);
    platform::setWaitWatcher([] { ++watched; });
    // The counter outlives a test, so it is set to 0 before the first wait.
    watched = 0;
    EXPECT_EQ(platform::inkey(), "");
    EXPECT_EQ(watched, 1) << "a poll that finds no key";
    EXPECT_FALSE(platform::pauseSeconds(3));
    // One run from the poll above and at least three from the pause make 4.
    EXPECT_GE(watched, 4) << "a pause of 3 s, once a second at least";
    platform::setWaitWatcher(nullptr);
    const int before = watched;
    platform::inkey();
    // This poll finds no key either, but with the watcher gone the count stands still.
    EXPECT_EQ(watched, before);
}

// The watchers of the waits run each in the order added, as often as the one that asks for the
// shortest slice needs (the receiver read while a command is open), and one taken away leaves the
// others as they were.
std::string watchOrder;
TEST_F(KeyQueueTest, WaitWatchersRunInTheirOrderAtTheShortestSlice) {
    FakeBackend backend;
    backend.receiverBytes.clear();
    platform::installBackend(&backend);
    watchOrder.clear();
    // Both watchers are kept in variables because taking one away needs the same function that was
    // added.
    auto first = [] { watchOrder += "a"; };
    auto second = [] { watchOrder += "b"; };
    platform::addWaitWatcher(first);
    platform::addWaitWatcher(second, 0.05);
    // Adding a watcher a second time changes nothing: one poll gives ab, not aba.
    platform::addWaitWatcher(first);
    EXPECT_EQ(platform::inkey(), "");
    EXPECT_EQ(watchOrder, "ab") << "each once, in the order added";
    watchOrder.clear();
    EXPECT_FALSE(platform::pauseSeconds(1));
    // 1 s holds 20 slices of 0.05 s, and both watchers run at each, which makes 40 letters. The
    // first asked for no such slice but is run at the shorter one too.
    EXPECT_GE(watchOrder.size(), 40u) << "a pause of 1 s at slices of 0.05 s";
    platform::removeWaitWatcher(second);
    watchOrder.clear();
    EXPECT_FALSE(platform::pauseSeconds(3));
    EXPECT_GE(watchOrder.size(), 3u);
    // Only the first watcher is left, so 3 s give about three letters; the upper bound shows that
    // the 0.05 s slice went away with the watcher that asked for it.
    EXPECT_LE(watchOrder.size(), 5u) << "back to a slice of 1 s";
    EXPECT_EQ(watchOrder.find('b'), std::string::npos);
    platform::removeWaitWatcher(first);
    watchOrder.clear();
    platform::inkey();
    EXPECT_EQ(watchOrder, "");
}

}  // namespace
