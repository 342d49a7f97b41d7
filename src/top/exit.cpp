// The closing sequence: goodbye, the backup notice, every file closed, the end.
#include "exit.h"

#include "../core/control.h"
#include "../core/texts.h"
#include "../platform/files.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/program.h"
#include "../platform/text.h"

namespace top {

void closingSequence() {
    // Once the program is ending no other command may start and abandon the goodbye half-way.
    platform::disableAllEvents();
    platform::clearView();
    platform::textWrite(8, 15, core::text(core::Text::ExitGoodbye));
    platform::textNewLine();
    // Rows 9 to 14 keep what they show; the backup notice goes to rows 15 and 17.
    platform::textWrite(15, 1, core::text(core::Text::ExitCaution));
    platform::textNewLine();
    platform::textWrite(17, 1, core::text(core::Text::ExitBackup));
    platform::fileCloseAll();
    core::setHandling(core::Handling::None);
    platform::disableAllEvents();
    platform::endProgram(0);
}

}  // namespace top
