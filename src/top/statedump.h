// The shared state as JSON, for the headless harness's dump-state.
#pragma once

#include <string>

namespace top {

std::string stateJson();
// Hands stateJson to the platform, which calls it when a dump is asked for.
void registerStateDump();

}  // namespace top
