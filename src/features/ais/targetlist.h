// The target list of f7: the AIS targets in the panel, nearest first, six to a page.
#pragma once

namespace chart {

// Shows the list: each target's name (or MMSI), its range and bearing from the own ship, its CPA
// and TCPA, the dangerous ones marked. The up and down arrows turn the pages; Return or Escape
// ends the list and returns (the caller puts the panel back).
void targetListCommand();

}  // namespace chart
