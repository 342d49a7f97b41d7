// The status panel (text columns 64-80, dots from x = 500) and the menu bar (row 25).
#pragma once

#include <string>

namespace core {

void setKeyCaptions();
void clearPanel();
void drawPanelFrame(bool startFromHome, const std::string& distanceUnit, const std::string& speedUnit);
void refreshPanel(float latDegrees, float latMinutes, float latSeconds,
                  float lonDegrees, float lonMinutes, float lonSeconds, float spanKm);
// refreshPanel with the current start point parts and span.
void refreshPanelNow();
// The clock line of row 23, "    時刻=" and the time of day as hh:mm:ss (the GPS reader and the
// title screen rewrite it).
void showClock();
std::string timeOfDayText();

}  // namespace core
