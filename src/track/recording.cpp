// The day's track file and mark file, and the title given to the track at the end of the day.
//
// Every record is appended through a file opened and closed for that record alone, so whatever
// was written before a power cut is on the drive and no record is left half written.
//
// A drive that refuses a record (full, or failing) does not stop the navigation: the failure
// stands on the reader's row until a record is written again, the track is tried again at its
// next interval, and marks wait to be written with the next record that goes through.
#include "recording.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "../chart/chartview.h"
#include "../chart/ownship.h"
#include "../core/control.h"
#include "../core/texts.h"
#include "../gps/reader.h"
#include "../platform/clock.h"
#include "../platform/failure.h"
#include "../platform/files.h"
#include "../platform/graphics.h"
#include "../platform/text.h"
#include "../settings/settings.h"

namespace track {

namespace {

constexpr int recordChannel = 1;
constexpr double secondsPerDay = 86400;
constexpr std::size_t maxTitleBytes = 7;

// Seconds since midnight of the last track record; 0 until the first one.
std::int32_t lastRecordTime = 0;

// Marks the drive refused, oldest first, with the files they belong to; a few hours of marks at
// most are kept.
struct WaitingMark {
    std::string fileName;
    std::string line;
};
std::deque<WaitingMark> waitingMarks;
constexpr std::size_t maxWaitingMarks = 100;

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}


std::string positionText(const core::Position& position) {
    return std::to_string(position.longitude) + "," + std::to_string(position.latitude);
}

void appendLine(const std::string& fileName, const std::string& line) {
    platform::fileOpen(recordChannel, fileName, platform::FileMode::Append);
    platform::fileWrite(recordChannel, line + "\r\n");
    platform::fileClose(recordChannel);
}

// A failure of writing to the disk (full, or failing), as opposed to a fault of the program.
bool isWriteFailure(const platform::Failure& failure) {
    return failure.number == platform::failureDiskFull || failure.number == platform::failureDeviceIo;
}

void showRefusedRecord(int failureNumber) {
    gps::setStandingMessage(core::text(core::Text::DriveRefused) +
                            platform::numberText(failureNumber));
}

// Appends one record. A record the drive refuses leaves the file as it was, and the failure is
// shown; any other failure goes on to the failure handling in force.
bool appendRecord(const std::string& fileName, const std::string& line) {
    try {
        appendLine(fileName, line);
        return true;
    } catch (const platform::Failure& failure) {
        if (!isWriteFailure(failure)) throw;
        showRefusedRecord(failure.number);
        return false;
    }
}

// The marks that wait are written first, in their order, until the drive refuses one.
bool writeWaitingMarks() {
    while (!waitingMarks.empty()) {
        if (!appendRecord(waitingMarks.front().fileName, waitingMarks.front().line)) return false;
        waitingMarks.pop_front();
    }
    return true;
}

void noteRecordWritten() {
    if (waitingMarks.empty()) gps::setStandingMessage("");
}

// Seconds since the last record. Past midnight the clock starts again from 0: the time is carried
// over so that a cruise through midnight goes on being recorded at its interval. (The last record's
// time is rounded to the second, so "now" may lie up to half a second before it on the same day.)
double secondsSinceLastRecord(double now) {
    double elapsed = now - lastRecordTime;
    if (elapsed < -1) elapsed += secondsPerDay;
    return elapsed;
}

// Floor division, so that dots left of or above the window give cells outside the text range.
int cellOf(int dot, int cellSize) { return dot >= 0 ? dot / cellSize : -((-dot + cellSize - 1) / cellSize); }

}  // namespace

std::string dateText(const platform::ClockReading& clock) {
    return twoDigits(clock.year) + twoDigits(clock.month) + twoDigits(clock.day);
}

void forgetRecording() {
    lastRecordTime = 0;
    waitingMarks.clear();
}

void recordTrackPoint() {
    core::setHandling(core::Handling::None);
    const double now = platform::secondsSinceMidnight();
    if (secondsSinceLastRecord(now) < settings::trackIntervalValue() * 60) return;
    platform::fileCloseAll();
    // A record the drive refuses is tried again at the next interval, not at every fix.
    lastRecordTime = static_cast<std::int32_t>(std::lround(now));
    if (!writeWaitingMarks()) return;
    if (appendRecord("A:D" + dateText(platform::clockNow()), positionText(chart::ownShip().fixPosition)))
        noteRecordWritten();
}

bool appendMark(const core::Position& position, const platform::ClockReading& clock) {
    const std::string time = twoDigits(clock.hour) + ":" + twoDigits(clock.minute);
    if (waitingMarks.size() < maxWaitingMarks)
        waitingMarks.push_back({"A:SP" + dateText(clock), positionText(position) + ",\"" + time + "\""});
    return writeMarksThatWait();
}

bool writeMarksThatWait() {
    // The channel open means a command is reading or writing through it (a coastline being drawn,
    // a destination file): the marks wait for it.
    if (platform::fileIsOpen(recordChannel)) return false;
    if (!writeWaitingMarks()) return false;
    noteRecordWritten();
    return true;
}

void recordMark() {
    const platform::ClockReading clock = platform::clockNow();
    const std::string time = twoDigits(clock.hour) + ":" + twoDigits(clock.minute);
    const core::Position position = chart::ownShip().fixPosition;
    if (platform::fileIsOpen(recordChannel)) platform::fileClose(recordChannel);
    appendMark(position, clock);

    const int x = chart::chartX(position.longitude);
    const int y = chart::chartY(position.latitude);
    // The mark goes on the picture on view only; the next own-ship update restores the background
    // over it, while its time stays on the text plane.
    if (platform::drawPage() != platform::shownPage()) platform::setDrawPage(platform::shownPage());
    platform::circle(x, y, 3, platform::colourWhite);
    const int row = cellOf(y, 16);
    const int column = cellOf(x, 8);
    if (row >= 1 && row <= 24 && column >= 1 && column <= 50) platform::textWrite(row, column, time);
}

void nameTodaysTrack() {
    for (;;) {
        // The whole screen is cleared, the panel's rules and frames with the text: they stand for
        // characters of the text screen.
        platform::textClear();
        platform::setViewWholeScreen();
        platform::clearView();
        platform::fileCloseAll();
        platform::textWrite(1, 1, core::text(core::Text::TitleAsk));
        platform::textWrite(2, 1, core::text(core::Text::TitleDate));
        platform::textLocate(3, 1);
        std::string title = platform::inputLine(core::text(core::Text::TitlePrompt));
        title.erase(0, title.find_first_not_of(' ') == std::string::npos ? title.size()
                                                                          : title.find_first_not_of(' '));
        if (title.size() > maxTitleBytes) continue;
        if (!title.empty()) {
            const std::string today = dateText(platform::clockNow());
            // No track today, a title that names an existing file, or a name the drive refuses:
            // the day's track keeps its date name.
            try {
                platform::fileRename("A:D" + today, "A:D" + title);
            } catch (const platform::Failure&) {
            }
        }
        break;
    }
}

}  // namespace track
