// The settings menu: for now f8 only leaves at once, to the resume point during navigation and to
// the restart point (which reads the settings file anew) before it.
#include "menu.h"

#include "../core/control.h"
#include "../core/mainloop.h"

namespace settings {

void openSettingsMenu() {
    if (core::mainLoopState().navigationRunning) throw core::JumpToResume{};
    throw core::JumpToRestart{};
}

}  // namespace settings
