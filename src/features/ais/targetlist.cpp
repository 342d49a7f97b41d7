// The target list of f7. Every row is written whole, all 17 columns of the panel, so a page wipes
// what the page before showed. The list is the table as it stood when the command began: no
// receiver is read while a command runs.
#include "targetlist.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../core/panel.h"
#include "../../core/texts.h"
#include "../../platform/clock.h"
#include "../../platform/keyboard.h"
#include "../../platform/text.h"
#include "../../settings/settings.h"
#include "targets.h"

namespace chart {

namespace {

using core::panelColumn;
constexpr int panelWidth = 17;
constexpr int firstEntryRow = 4;
constexpr int rowsPerEntry = 3;
constexpr int entriesPerPage = 6;
constexpr double kmPerNauticalMile = 1.852;

using Entry = std::vector<std::string>;  // its three rows, Shift-JIS

// A row of the panel's width: cut there, never through a double-byte character, or filled out
// with blanks.
std::string padded(const std::string& text) {
    std::string row;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t width = platform::isShiftJisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (row.size() + width > panelWidth) break;
        row.append(text, i, width);
        i += width;
    }
    row.resize(panelWidth, ' ');
    return row;
}

// A figure in its template; one too large for it as ">" and nines, one unknown as "-", both
// right-aligned in the template's width.
std::string figure(std::string_view pattern, std::optional<double> value) {
    const std::size_t width = pattern.size();
    std::string text = value ? platform::formatUsing(pattern, *value) : "-";
    if (text.size() > width) {
        const std::size_t wholeDigits = std::min(pattern.find('.'), width);
        text = ">" + std::string(std::min(wholeDigits, width - 1), '9');
    }
    return std::string(width - text.size(), ' ') + text;
}

std::string distanceUnit() { return settings::distanceUnitIsKm() ? core::text(core::Text::UnitKm) : core::text(core::Text::UnitNm); }

std::optional<double> shownDistance(std::optional<double> nauticalMiles) {
    if (!nauticalMiles) return std::nullopt;
    return settings::distanceForDisplay(static_cast<float>(*nauticalMiles * kmPerNauticalMile));
}

Entry entryOf(const ais::Target& target, double nowSeconds) {
    const std::string unit = distanceUnit();
    const std::string first = core::text(target.dangerous ? core::Text::TargetDanger : core::Text::TargetNoDanger) + ais::shownName(target);

    std::optional<double> range, bearing;
    if (target.fromOwnShip) {
        range = target.fromOwnShip->rangeNm;
        bearing = std::fmod(std::round(target.fromOwnShip->bearingDegrees), 360.0);
    }
    const std::string second = core::text(core::Text::TargetDistance) + figure("###.#", shownDistance(range)) + unit + " " +
                               figure("###", bearing) + core::text(core::Text::DegreeSign);

    std::string third;
    if (target.lost) {
        const double minutes = std::floor(std::max(0.0, nowSeconds - target.lastHeardSeconds) / 60);
        third = core::text(core::Text::TargetLost) + platform::formatUsing("###", minutes) + core::text(core::Text::TargetMinutesAgo);
    } else if (target.stationClass == ais::StationClass::AidToNavigation) {
        third = core::text(core::Text::TargetAid);
    } else {
        std::optional<double> cpa, tcpa;
        if (target.approach) {
            cpa = target.approach->cpaNm;
            tcpa = target.approach->tcpaMinutes;
        }
        // A closest approach already passed is no approach any more.
        if (tcpa && *tcpa < 0)
            third = " CPA " + core::text(core::Text::TargetPassed);
        else
            third = " CPA " + figure("##.#", shownDistance(cpa)) + unit + figure("####", tcpa) + core::text(core::Text::MinuteUnit);
    }
    return {padded(first), padded(second), padded(third)};
}

int pageCountOf(const std::vector<Entry>& entries) {
    return std::max(1, static_cast<int>((entries.size() + entriesPerPage - 1) / entriesPerPage));
}

void showPage(const std::vector<Entry>& entries, int dangerousCount, int page) {
    // A hundred pages and more (2,000 targets make 334) take the blank before the page's number.
    const int pages = pageCountOf(entries);
    const char* number = pages < 100 ? "##" : "###";
    platform::textWrite(1, panelColumn, padded(core::text(pages < 100 ? core::Text::TargetsPage : core::Text::TargetsPageWide) +
                                               platform::formatUsing(number, page) + "/" +
                                               platform::formatUsing(number, pages)));
    platform::textWrite(2, panelColumn,
                        padded(" " + platform::formatUsing("####", static_cast<double>(entries.size())) +
                               core::text(core::Text::TargetsDangerous) + platform::formatUsing("###", dangerousCount)));
    platform::textWrite(3, panelColumn, padded(std::string(16, '-')));
    for (int slot = 0; slot < entriesPerPage; ++slot) {
        const std::size_t index = static_cast<std::size_t>((page - 1) * entriesPerPage + slot);
        for (int line = 0; line < rowsPerEntry; ++line) {
            std::string text = index < entries.size() ? entries[index][line] : padded("");
            if (entries.empty() && slot == 0 && line == 0) text = padded(core::text(core::Text::TargetsNone));
            platform::textWrite(firstEntryRow + slot * rowsPerEntry + line, panelColumn, text);
        }
    }
    platform::textWrite(23, panelColumn, padded(core::text(core::Text::TargetsPages)));
    platform::textWrite(24, panelColumn, padded(core::text(core::Text::TargetsEnd)));
}

}  // namespace

void targetListCommand() {
    const double nowSeconds = platform::steadySeconds();
    // The targets not heard for a while are shown so, even when no fix has come since.
    ais::ageTargets(nowSeconds);
    std::vector<Entry> entries;
    int dangerousCount = 0;
    for (const ais::Target* target : ais::targetsDangerousFirst()) {
        entries.push_back(entryOf(*target, nowSeconds));
        if (target->dangerous) ++dangerousCount;
    }
    core::clearPanel();
    int page = 1;
    showPage(entries, dangerousCount, page);
    const int pages = pageCountOf(entries);
    for (;;) {
        const std::string key = platform::inkey();
        if (key.size() == 1 && (key[0] == platform::keyReturn || key[0] == platform::keyEscape)) return;
        const platform::Arrow arrow = platform::arrowOf(key);
        if (arrow == platform::Arrow::Up) page = page > 1 ? page - 1 : pages;
        else if (arrow == platform::Arrow::Down) page = page < pages ? page + 1 : 1;
        else continue;
        showPage(entries, dangerousCount, page);
    }
}

}  // namespace chart
