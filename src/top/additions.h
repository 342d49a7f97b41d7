// The additions installed in this run, and the top's calls of their hooks. main.cpp installs them
// once before the program starts, in a fixed order; the top calls them at their moments and names
// none of them. With none installed every call here does nothing.
#pragma once

#include <string>

#include "../features/addition.h"
#include "../platform/failure.h"

namespace top {

// Adds an addition after those installed; its lines, its overlay and its keys taken at once are
// hooked up at once.
void installAddition(const features::Addition& addition);
// No addition installed any more, the state of program start (the tests').
void removeAdditions();

void additionsAfterFix(features::FixStage stage);
// The receiver read while a command is open too: every wait of a command under way takes what has
// arrived, and a fix among it goes to the additions (FixStage::DuringCommand). For the options
// whose additions must hear every fix (what is sent, the alarms); without it a command reads
// nothing, as ever.
void readReceiverDuringCommands();
// The run loop's: a command runs from now until the object ends.
class CommandOpen {
public:
    CommandOpen();
    ~CommandOpen();
    CommandOpen(const CommandOpen&) = delete;
    CommandOpen& operator=(const CommandOpen&) = delete;
};
void additionsReaderTimedOut();
void additionsOnTitle();
// Part of switching the navigation keys on: the keys whose commands the additions bind, with their
// captions.
void enableAdditionKeys();
// The command an addition binds to an event key, or none.
const features::KeyBinding* additionCommandOfKey(platform::EventKey key);
// The installed additions' sections of the state dump, each as ", \"name\": VALUE".
std::string additionStateSections();
// One installed addition's section of the state dump by its name (its VALUE alone), "" when none
// is installed by that name.
std::string additionStateSection(const char* name);

}  // namespace top
