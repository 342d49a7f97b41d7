// The first serial port: 4800 baud, 8N1, read as text lines and comma-separated items.
//
// A read that sees no byte for the time-out fails with failure 24. Opening clears what the port had
// received before. Lines and items are capped (maxLineBytes): the rest up to the terminator is
// dropped, so no input can grow memory without bound. Reading while the port is closed fails with
// 52 (bad file number). NUL and other binary bytes are ordinary bytes.
#pragma once

#include <string>

namespace platform {

constexpr std::size_t maxLineBytes = 255;

void serialOpen();
void serialClose();
bool serialIsOpen();
// Everything up to the next CR (the CR is taken and not returned).
std::string serialReadLine();
// One item: blanks, LF and CR before it skipped; up to the next comma, CR or LF (taken, not
// returned); a quoted item runs to its closing quote and keeps its blanks and commas.
std::string serialReadItem();

}  // namespace platform
