// The scale, centre and cursor commands: for now each ends at the resume point at once.
#include "commands.h"

#include "../core/control.h"

namespace chart {

void scaleCommand() { throw core::JumpToResume{}; }
void centreCommand() { throw core::JumpToResume{}; }
void cursorCommand() { throw core::JumpToResume{}; }

}  // namespace chart
