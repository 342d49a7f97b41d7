// Reading the receiver's lines and items over a backend that feeds bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive_test_support.h"
#include "platform/serial.h"

namespace {

using drivetest::failureOf;

class Serial : public drivetest::DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        // The port is open before each test body runs, so the last test starts with one open
        // already counted.
        platform::serialOpen();
    }
};

// A carriage return ends a line and is dropped, but the line feed after it stays unread. An item
// read skips that line feed, while a line read keeps it, so the one left behind E*68 comes out in
// front of $GPGGA,1.
TEST_F(Serial, LinesEndAtCarriageReturnAndBeginWithTheLineFeedBefore) {
    fake.send("$GPRMB,A,,,,,,,,,,,,V*71\r\n$GPRMC,123519,A,3512.34,N,13945.67,E,5.5,054.7,191194,020.3,E*68\r\n");
    EXPECT_EQ(platform::serialReadLine(), "$GPRMB,A,,,,,,,,,,,,V*71");
    std::vector<std::string> items;
    for (int i = 0; i < 12; ++i) {
        items.push_back(platform::serialReadItem());
    }
    EXPECT_EQ(items, (std::vector<std::string>{"$GPRMC", "123519", "A", "3512.34", "N", "13945.67", "E", "5.5", "054.7",
                                               "191194", "020.3", "E*68"}));
    fake.send("$GPGGA,1\r\n");
    EXPECT_EQ(platform::serialReadLine(), "\n$GPGGA,1");
}

TEST_F(Serial, ItemsGoOnIntoTheNextLine) {
    // The line feed and blanks before the lone comma are skipped, which makes that item empty. The
    // quotes keep the comma of "q, r" inside one item.
    fake.send("\n$GPRMC,1,A\r\n  ,\"q, r\",x\r");
    std::vector<std::string> items;
    for (int i = 0; i < 6; ++i) {
        items.push_back(platform::serialReadItem());
    }
    EXPECT_EQ(items, (std::vector<std::string>{"$GPRMC", "1", "A", "", "q, r", "x"}));
}

TEST_F(Serial, LongLinesAndItemsAreCutAndTheirRestDropped) {
    // Of the 300 bytes 255 are kept and 45 dropped up to the carriage return; of the 400, 145 are
    // dropped up to the comma.
    fake.send(std::string(300, 'x') + "\rnext\r" + std::string(400, 'y') + ",z,");
    EXPECT_EQ(platform::serialReadLine(), std::string(255, 'x'));
    EXPECT_EQ(platform::serialReadLine(), "next");
    EXPECT_EQ(platform::serialReadItem(), std::string(255, 'y'));
    EXPECT_EQ(platform::serialReadItem(), "z");
}

TEST_F(Serial, NulAndBinaryBytesAreOrdinaryBytes) {
    // The lengths are given because a string made from the bare literal would end at its NUL.
    fake.send(std::string("a\0\xff\n\x01\r", 6) + std::string("b\0c,", 4));
    EXPECT_EQ(platform::serialReadLine(), std::string("a\0\xff\n\x01", 5));
    EXPECT_EQ(platform::serialReadItem(), std::string("b\0c", 3));
}

TEST_F(Serial, ASilentReceiverTimesOutAfterTheTimeOut) {
    fake.timeoutSeconds = 2;
    fake.send("$GPRMB,A");  // the line is never ended
    std::string detail;
    EXPECT_EQ(failureOf([] { platform::serialReadLine(); }, &detail), 24);
    EXPECT_EQ(detail, "COM1");
    EXPECT_NEAR(fake.waitedForBytesSeconds, 2, 1e-9);
    // Had the unfinished line been put back, this read would return $GPRMB at its comma instead of
    // timing out.
    EXPECT_EQ(failureOf([] { platform::serialReadItem(); }), 24);
}

TEST_F(Serial, EventsAreTakenWhileWaitingEvenBehindOrdinaryKeys) {
    platform::enableEvent(platform::EventKey::F8, platform::Switch::On);
    platform::KeyPress letter;
    letter.code = "a";
    platform::KeyPress f8;
    f8.isEvent = true;
    f8.event = platform::EventKey::F8;
    platform::pushKeyPress(letter);
    platform::pushKeyPress(f8);
    try {
        platform::serialReadLine();
        ADD_FAILURE() << "no event taken";
    } catch (const platform::KeyEvent& event) {
        EXPECT_EQ(event.key, platform::EventKey::F8);
    }
    // The letter was queued first, yet the event overtakes it and leaves it in the queue.
    EXPECT_EQ(platform::inkey(), "a");
    EXPECT_LT(fake.waitedForBytesSeconds, fake.timeoutSeconds);
}

TEST_F(Serial, OpeningReopensAndReadingAClosedPortFails) {
    EXPECT_EQ(fake.opens, 1);
    // Opening an open port closes it first, hence two opens and one close.
    platform::serialOpen();
    EXPECT_EQ(fake.opens, 2);
    EXPECT_EQ(fake.closes, 1);
    platform::serialClose();
    EXPECT_FALSE(platform::serialIsOpen());
    EXPECT_EQ(failureOf([] { platform::serialReadLine(); }), 52);
    EXPECT_EQ(failureOf([] { platform::serialReadItem(); }), 52);
}

}  // namespace
