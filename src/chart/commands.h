// The chart commands of f1 (scale) and f2 (centre), in scale.cpp, and f4 (cursor measurement), in
// cursor.cpp.
#pragma once

namespace chart {

[[noreturn]] void scaleCommand();
[[noreturn]] void centreCommand();
[[noreturn]] void cursorCommand();

}  // namespace chart
