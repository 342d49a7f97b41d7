// The chart commands of f1 (scale), f2 (centre) and f4 (cursor measurement).
#pragma once

namespace chart {

[[noreturn]] void scaleCommand();
[[noreturn]] void centreCommand();
[[noreturn]] void cursorCommand();

}  // namespace chart
