// The settings menu (f8) and the coastline floppy change.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

// The command of f8: returns once the settings have been saved, or the floppy change left. Once
// navigation has begun the home harbour items are passed over.
void openSettingsMenu(bool navigationRunning);

// The band of item k (1 to 7) begins at dot line 48 + 32 × (k − 1) and covers text rows 2k + 2
// and 2k + 3.
constexpr int firstItemTop = 48;
constexpr int itemHeight = 32;
constexpr int lastItemTop = firstItemTop + 6 * itemHeight;

// Where the highlight goes from `itemTop` on an up or down arrow. Once navigation has begun the
// home harbour items (2 and 3) are passed over.
int itemTopAfterUp(int itemTop, bool navigationRunning);
int itemTopAfterDown(int itemTop, bool navigationRunning);

// A field of the home harbour editor after an up or down arrow: one step, held to its range.
std::int16_t fieldAfterUp(std::int16_t value, std::int16_t maximum);
std::int16_t fieldAfterDown(std::int16_t value, std::int16_t minimum);

// Item 4's counter of the recording interval after an up or down arrow: one more or one less,
// within 0 to 60. It starts at the interval's numeric value, which may lie outside or between.
double intervalAfterUp(double counter);
double intervalAfterDown(double counter);
// The interval as item 4 writes it: the counter's number with one leading blank (" 5", " 2.5").
std::string intervalFieldText(double counter);

}  // namespace settings
