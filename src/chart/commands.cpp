// The scale and centre commands: for now each ends at the resume point at once. The cursor
// command of f4 lives with the cursor mode (cursor.cpp).
#include "commands.h"

#include "../core/control.h"

namespace chart {

void scaleCommand() { throw core::JumpToResume{}; }
void centreCommand() { throw core::JumpToResume{}; }

}  // namespace chart
