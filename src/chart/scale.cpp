// The scale and centre commands.
#include "scale.h"

#include "../core/position.h"
#include "../core/texts.h"
#include "../platform/files.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "../settings/settings.h"
#include "chartview.h"
#include "commands.h"
#include "cursor.h"
#include "grid.h"
#include "ownship.h"

namespace chart {

namespace {

constexpr float horizontalPerVertical = 1.25f;  // the window is 500 dots wide and 400 high
constexpr int arrowColumn = 6;
constexpr int verticalFigureRow = 12, verticalFigureColumn = 3;
constexpr int horizontalArrowRow = 3, horizontalFigureColumn = 22;
// The widest vertical figure with its unit ("%1000 Ｋｍ") ends in column 12.
constexpr int verticalFigureWidth = 10;

const std::string& horizontalArrow() {
    return core::text(core::Text::ScaleArrow);
}

void drawScaleScreen() {
    platform::setViewWholeScreen();
    platform::clearView();
    platform::box(500, 0, 640, 400, platform::colourWhite);
    platform::textWrite(1, arrowColumn, core::text(core::Text::ScaleUp));
    const std::string& bar = core::text(core::Text::ScaleBar);
    for (int row = 2; row <= 24; ++row) platform::textWrite(row, arrowColumn, bar);
    platform::setKeyCaption(1, core::text(core::Text::KeyScaleDown));
    platform::textWrite(horizontalArrowRow, 1, horizontalArrow());
    platform::textWrite(12, 15, core::text(core::Text::ScaleKeys));
}

// A figure narrower than the one before it would leave the end of the old one standing: the
// arrow row is made whole again and the cells of the vertical figure blank before each showing.
void showFigures(float spanKm) {
    const ScaleFigures figures = scaleFigures(spanKm, settings::distanceUnitIsKm());
    platform::textWrite(verticalFigureRow, verticalFigureColumn, std::string(verticalFigureWidth, ' '));
    platform::textWrite(verticalFigureRow, verticalFigureColumn, figures.vertical);
    platform::textWrite(horizontalArrowRow, 1, horizontalArrow());
    platform::textWrite(horizontalArrowRow, horizontalFigureColumn, figures.horizontal);
}

}  // namespace

float spanAfterKey(float spanKm, const std::string& key) {
    switch (platform::arrowOf(key)) {
    case platform::Arrow::Up: return spanKm + 1 >= maximumSpanKm ? maximumSpanKm : spanKm + 1;
    case platform::Arrow::Down: return spanKm - 1 <= minimumSpanKm ? minimumSpanKm : spanKm - 1;
    default: return spanKm;
    }
}

ScaleFigures scaleFigures(float spanKm, bool kilometres) {
    const float horizontal = spanKm * horizontalPerVertical;
    if (kilometres) {
        const std::string& unit = core::text(core::Text::ScaleKm);
        return {platform::formatUsing("###", spanKm) + unit, platform::formatUsing("###.#", horizontal) + unit};
    }
    const std::string& unit = core::text(core::Text::ScaleNm);
    return {platform::formatUsing("###.#", core::nauticalMilesFromKm(spanKm)) + unit,
            platform::formatUsing("###.#", core::nauticalMilesFromKm(horizontal)) + unit};
}

void scaleCommand() {
    drawScaleScreen();
    for (;;) {
        showFigures(chartView().spanKm);
        const std::string key = platform::waitKey();
        if (key == "\r") break;
        setSpanKm(spanAfterKey(chartView().spanKm, key));
    }
    platform::setKeyCaption(1, core::text(core::Text::KeyScale));
    drawGrid(chartView());
}

void centreCommand(MeasurementShown measured) {
    // The cursor blinks over the background page: cleared, it shows the cursor over an empty chart.
    platform::setDrawPage(1);
    platform::clearView();
    platform::setDrawPage(0);
    const CursorOffset offset = cursorMode(ownShip().ownShipPosition, measured);
    setCentre(positionAtOffset(offset));
    platform::fileCloseAll();
    drawGrid(chartView());
}

}  // namespace chart
