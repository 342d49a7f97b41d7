// The scale row of the status panel: the span in the distance unit of the settings, in the
// "#,###" template with its unit text, and in nautical miles as the leg figures rewrite it.
#include <gtest/gtest.h>

#include <string>

#include "../support/fake_backend.h"
#include "chart/chartview.h"
#include "platform/text.h"
#include "settings/settings.h"
#include "top/panelrefresh.h"

namespace {

TEST(PanelScaleRow, ShowsTheSpanInTheDistanceUnit) {
    struct Case {
        const char* name;
        const char* distanceUnit;
        float spanKm;
        const char* shown;  // row 24 from column 74
    } cases[] = {
        {"50 km", "Km(ｷﾛﾒ-ﾄﾙ)", 50, "   50Km"},
        {"1000 km with its thousands comma", "Km(ｷﾛﾒ-ﾄﾙ)", 1000, "1,000Km"},
        {"a hand-written Km", "Km", 1, "    1Km"},
        // The route's leg figures end the refresh and show nautical miles with one decimal.
        {"50 km in nautical miles, rounded", "NM(ﾏｲﾙ)", 50, " 27.0NM"},
        {"1000 km in nautical miles", "NM(ﾏｲﾙ)", 1000, "540.0NM"},
        {"any other unit text counts as nautical miles", "XX", 50, " 27.0NM"},
    };
    testsupport::InstalledBackend backend;
    for (const Case& c : cases) {
        settings::edit().distanceUnit = platform::sjis(c.distanceUnit);
        settings::edit().speedUnit = platform::sjis("Kt(ﾉｯﾄ)");
        chart::setSpanKm(c.spanKm);
        top::refreshPanel(34, 39, 30, 135, 25, 48, c.spanKm);
        EXPECT_EQ(platform::textRow(24), platform::sjis(std::string("画面縦ｽｹ-ﾙ").insert(0, 63, ' ') + c.shown))
            << c.name;
    }
    chart::setSpanKm(50);
}

}  // namespace
