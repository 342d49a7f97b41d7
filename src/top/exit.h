// The orderly end of the program.
#pragma once

namespace top {

// Says goodbye with the backup notice, closes every file and the serial port, ends the program.
[[noreturn]] void closingSequence();

}  // namespace top
