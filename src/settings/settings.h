// The settings file A:KANKYO.DAT and the shared Settings record.
#pragma once

#include <cstdint>
#include <string>

#include "../core/number.h"
#include "../core/position.h"

namespace settings {

// The eleven values of the settings file, in file order. Texts are Shift-JIS.
struct Settings {
    std::string chartFileName;
    std::string chartAreaName;
    std::int16_t homeLatDegrees = 0, homeLatMinutes = 0, homeLatHundredths = 0;
    std::int16_t homeLonDegrees = 0, homeLonMinutes = 0, homeLonHundredths = 0;
    std::string trackIntervalMinutes;
    std::string distanceUnit;
    std::string speedUnit;
};

const Settings& current();
// The record edited in place by the settings menu and the coastline floppy change.
Settings& edit();

// Puts the state back as it is at program start, for the tests that drive the subsystem alone.
void resetState();

void loadSettings();
void saveSettings();

// The numeric value of a text, as the core reads every number (core/number.h).
using core::numericValue;
double trackIntervalValue();

// The home harbour of the settings.
core::Position homeHarbour(const Settings& settings);

// Unit choice by the first two characters of the settings' unit texts, and the figures shown in
// the units chosen.
bool distanceUnitIsKm();
bool speedUnitIsKnots();
float distanceForDisplay(float km);
float speedForDisplay(float knots);

}  // namespace settings
