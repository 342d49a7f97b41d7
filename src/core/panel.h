// The status panel's frame (text columns 64-80, dots from x = 500), its clock line and the menu
// bar (row 25): what the commands and the readers draw in the panel goes by them. The panel's
// figures are the top's (top/panelrefresh.h).
#pragma once

#include <string>

namespace core {

// The first text column of the panel: what stands in the panel is written from here.
constexpr int panelColumn = 64;

void setKeyCaptions();
void clearPanel();
void drawPanelFrame(bool startFromHome, const std::string& distanceUnit, const std::string& speedUnit);
// The clock line of row 23, "    時刻=" and the time of day as hh:mm:ss (the GPS reader and the
// title screen rewrite it).
void showClock();
std::string timeOfDayText();
// The panel as at program start (no frame's rules on the screen), for the tests.
void resetPanel();

}  // namespace core
