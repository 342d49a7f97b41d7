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

// Every byte that the line and item reads take is shown to the watcher, while one is set: the old
// receivers' reader watches the stream for sentences that it cannot read (nullptr: none).
using TakenByteWatcher = void (*)(unsigned char byte);
void setTakenByteWatcher(TakenByteWatcher watcher);

// Receivers of today are read as a stream of bytes, not as lines and items.
// Every byte that has arrived and was not read yet, up to maxBytes, without waiting: possibly none.
std::string serialReadWaiting(std::size_t maxBytes);
// Waits for the next byte as the line and item reads do (failure 24 after the time-out, the
// function-key events taken meanwhile) and returns it with what else has arrived, up to maxBytes.
std::string serialReadArrived(std::size_t maxBytes);
// As serialReadArrived; but where the backend can tell that more bytes arrive before anything else
// could be noticed (a replay in virtual time), it goes on taking them until the next byte is a CR
// or LF, which it leaves to the next read. A reader that shows the clock before every read leaves
// the screen as it would with a serialReadArrived for each of those bytes: the clock it shows
// before the line's end is that of the byte before, and nothing can look at it in between.
std::string serialReadArrivedToLineEnd(std::size_t maxBytes);

// Whether closing every file (fileCloseAll) closes the port too, as the old receivers' reader
// expects, or leaves it open, as the reader of receivers of today keeps it between fixes.
enum class PortWithFiles { Closed, KeptOpen };
void setPortWithFiles(PortWithFiles rule);
// fileCloseAll's part: closes the port unless it is kept open.
void serialCloseWithFiles();

}  // namespace platform
