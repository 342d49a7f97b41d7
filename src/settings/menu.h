// The settings menu (f8) and the coastline floppy change.
#pragma once

namespace settings {

// The command of f8. Ends at the resume point during navigation, else at the restart point.
[[noreturn]] void openSettingsMenu();

}  // namespace settings
