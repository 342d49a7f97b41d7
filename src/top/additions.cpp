// The installed additions. The fix reader and the chart each call one hook of their own (the lines
// observed, the overlay); here those hooks go round the additions that use them.
#include "additions.h"

#include <string_view>
#include <vector>

#include "../chart/overlay.h"
#include "../gps/reader.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "mainloop.h"

namespace top {

namespace {

std::vector<features::Addition> installed;
bool commandOpen = false;
bool readDuringCommands = false;

// At every wait of a command under way: the fix that came meanwhile, to the additions. A failure
// of the port here is the main loop's reader's to meet when the command ends; the command goes on.
void readWhileCommandOpen() {
    if (!commandOpen || !mainLoopState().navigationRunning) return;
    bool fixIn = false;
    try {
        fixIn = gps::takeFixWhileCommandOpen();
    } catch (const platform::Failure&) {
        return;
    }
    if (fixIn) additionsAfterFix(features::FixStage::DuringCommand);
}

void eachWhileWaiting() {
    for (const features::Addition& addition : installed)
        if (addition.whileWaiting) addition.whileWaiting();
}

void takeLineInEach(std::string_view line) {
    for (const features::Addition& addition : installed)
        if (addition.takeLine) addition.takeLine(line);
}

void drawEachOverlay(chart::OverlayFigures figures) {
    for (const features::Addition& addition : installed)
        if (addition.overlay.draw) addition.overlay.draw(figures);
}

// In the reverse order of the drawing, so that what was drawn last comes off first.
void takeEachOverlayOff() {
    for (auto addition = installed.rbegin(); addition != installed.rend(); ++addition)
        if (addition->overlay.takeOff) addition->overlay.takeOff();
}

}  // namespace

void installAddition(const features::Addition& addition) {
    installed.push_back(addition);
    if (addition.takeLine) gps::observeLines(takeLineInEach);
    if (addition.whileWaiting) platform::addWaitWatcher(eachWhileWaiting);
    if (addition.overlay.draw || addition.overlay.takeOff) chart::setOverlay({drawEachOverlay, takeEachOverlayOff});
    for (const features::KeyBinding& binding : addition.keys)
        if (binding.command && binding.taking == features::KeyTaking::AtOnce)
            platform::keepKeyForHost(binding.key, binding.command);
}

void removeAdditions() {
    for (const features::Addition& addition : installed)
        for (const features::KeyBinding& binding : addition.keys)
            if (binding.command && binding.taking == features::KeyTaking::AtOnce)
                platform::keepKeyForHost(binding.key, nullptr);
    installed.clear();
    platform::removeWaitWatcher(readWhileCommandOpen);
    platform::removeWaitWatcher(eachWhileWaiting);
    commandOpen = false;
    readDuringCommands = false;
    gps::observeLines(nullptr);
    chart::setOverlay({});
}

void additionsAfterFix(features::FixStage stage) {
    for (const features::Addition& addition : installed)
        if (addition.afterFix) addition.afterFix(stage);
}

void readReceiverDuringCommands() { readDuringCommands = true; }

// A 4800-baud line brings an RMC in about 0.15 s: a look every 0.05 s sends its sentences on
// within that of its last byte. The watcher waits only for commands: the main loop's own waits
// keep their pace.
CommandOpen::CommandOpen() {
    commandOpen = true;
    if (readDuringCommands) platform::addWaitWatcher(readWhileCommandOpen, 0.05);
}
CommandOpen::~CommandOpen() {
    commandOpen = false;
    platform::removeWaitWatcher(readWhileCommandOpen);
}

void additionsReaderTimedOut() {
    for (const features::Addition& addition : installed)
        if (addition.readerTimedOut) addition.readerTimedOut();
}

void additionsOnTitle() {
    for (const features::Addition& addition : installed)
        if (addition.onTitle) addition.onTitle();
}

void enableAdditionKeys() {
    for (const features::Addition& addition : installed)
        for (const features::KeyBinding& binding : addition.keys) {
            if (!binding.command || binding.taking != features::KeyTaking::Command) continue;
            if (binding.caption) platform::setKeyCaption(static_cast<int>(binding.key), platform::sjis(binding.caption));
            platform::enableEvent(binding.key, platform::Switch::On);
        }
}

const features::KeyBinding* additionCommandOfKey(platform::EventKey key) {
    for (const features::Addition& addition : installed)
        for (const features::KeyBinding& binding : addition.keys)
            if (binding.command && binding.taking == features::KeyTaking::Command && binding.key == key) return &binding;
    return nullptr;
}

std::string additionStateSections() {
    std::string sections;
    for (const features::Addition& addition : installed)
        if (addition.stateSection) sections += std::string(", \"") + addition.name + "\": " + addition.stateSection();
    return sections;
}

std::string additionStateSection(const char* name) {
    for (const features::Addition& addition : installed)
        if (addition.stateSection && std::string_view(addition.name) == name) return addition.stateSection();
    return "";
}

}  // namespace top
