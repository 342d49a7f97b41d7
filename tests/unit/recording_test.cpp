// Marks on a drive that refuses them: the navigation goes on, the failure stands on the reader's
// row, and the refused marks are written, in their order, once the drive takes records again.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "../../src/gps/reader.h"
#include "../../src/platform/text.h"
#include "../../src/track/recording.h"
#include "drive_test_support.h"

namespace {

class Recording : public drivetest::DriveTest {
protected:
    void TearDown() override {
        gps::setStandingMessage("");
        DriveTest::TearDown();
    }
    static std::string rowOne() { return platform::textRow(1).substr(0, 57); }
};

TEST_F(Recording, MarksTheDriveRefusesWaitAndTheFailureStandsUntilOneIsWritten) {
    const std::string line = "0,0,\"13:45\"\r\n";
    for (const int error : {EIO, ENOSPC}) {
        SCOPED_TRACE(error);
        platform::setDiskFault('A', {-1, error});
        EXPECT_NO_THROW(track::recordMark());
        EXPECT_NO_THROW(track::recordMark());
        const std::string number = error == EIO ? " 57 " : " 61 ";
        EXPECT_EQ(rowOne(), platform::sjis("          Ａドライブに記録できません。ｴﾗ-") + number + std::string(12, ' '));
        EXPECT_EQ(readHostFile(driveA / "SP240501"), "");

        platform::setDiskFault('A', {});
        track::recordMark();
        EXPECT_EQ(readHostFile(driveA / "SP240501"), line + line + line);
        EXPECT_EQ(rowOne(), std::string(57, ' '));
        std::filesystem::remove(driveA / "SP240501");
    }
}

}  // namespace
