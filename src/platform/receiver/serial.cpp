// Reading the receiver on the first serial port as lines and items.
//
// Bytes come one at a time from the backend. A byte that is not there at once is waited for in
// short slices; between slices the function-key events are taken (they abandon the read), so the
// keys keep working while the receiver is silent. The time-out counts from the last byte.
//
// Reading while the port is closed fails with 52 (bad file number): the reader opens the port
// itself, so a read on a closed port is a fault of the caller and should show as one.
#include "../serial.h"

#include <algorithm>
#include <cmath>

#include "../failure.h"
#include "../keyboard.h"
#include "../common/backend.h"
#include "../common/items.h"
#include "../common/keyqueue.h"

namespace platform {

namespace {

const char* const portName = "COM1";

bool portOpen = false;
PortWithFiles portWithFiles = PortWithFiles::Closed;
TakenByteWatcher takenByteWatcher = nullptr;

void requireOpen() {
    if (!portOpen) {
        throw Failure{failureBadFileName, std::string(portName) + " (not open)"};
    }
}

unsigned char nextByte() {
    Backend& port = backend();
    if (std::optional<unsigned char> byte = port.serialReadByte(0)) {
        return *byte;
    }
    double timeoutSeconds = port.serialTimeoutSeconds();
    // With a wait watcher the slices are short enough for its alarms to ring on time. Without one
    // (the seed's program) a replay's wait for each byte looks no further.
    const bool watched = waitsWatched();
    const double waitSliceSeconds =
        watched ? std::min(port.receiverSliceSeconds(), watchedSliceSeconds()) : port.receiverSliceSeconds();
    long slices = std::max(1L, static_cast<long>(std::ceil(timeoutSeconds / waitSliceSeconds)));
    for (long slice = 0; slice < slices; ++slice) {
        takeEventsWhileWaitingForReceiver();
        if (watched) watchWhileWaiting();
        double wait = std::min(waitSliceSeconds, timeoutSeconds - slice * waitSliceSeconds);
        if (std::optional<unsigned char> byte = port.serialReadByte(std::max(wait, 0.0))) {
            return *byte;
        }
    }
    throw Failure{failureDeviceTimeout, portName};
}

// A byte for the old receivers' reader, which reads lines and items: shown to its watcher.
unsigned char nextWatchedByte() {
    const unsigned char byte = nextByte();
    if (takenByteWatcher) takenByteWatcher(byte);
    return byte;
}

// The bytes that have arrived, taken without waiting until none is left or `bytes` holds maxBytes.
void appendWaiting(std::string& bytes, std::size_t maxBytes) {
    while (bytes.size() < maxBytes) {
        std::optional<unsigned char> byte = backend().serialReadByte(0);
        if (!byte) return;
        bytes += static_cast<char>(*byte);
    }
}

}  // namespace

void serialOpen() {
    stepBoundary();
    if (portOpen) {
        portOpen = false;
        backend().serialClose();
    }
    backend().serialOpen();
    portOpen = true;
}

void serialClose() {
    stepBoundary();
    if (portOpen) {
        portOpen = false;
        backend().serialClose();
    }
}

bool serialIsOpen() { return portOpen; }

std::string serialReadLine() {
    stepBoundary();
    requireOpen();
    std::string line;
    for (unsigned char byte = nextWatchedByte(); byte != '\r'; byte = nextWatchedByte()) {
        appendCapped(line, byte, maxLineBytes);
    }
    return line;
}

std::string serialReadWaiting(std::size_t maxBytes) {
    stepBoundary();
    requireOpen();
    std::string bytes;
    appendWaiting(bytes, maxBytes);
    return bytes;
}

std::string serialReadArrived(std::size_t maxBytes) {
    stepBoundary();
    requireOpen();
    std::string bytes(1, static_cast<char>(nextByte()));
    appendWaiting(bytes, maxBytes);
    return bytes;
}

std::string serialReadArrivedToLineEnd(std::size_t maxBytes) {
    std::string bytes = serialReadArrived(maxBytes);
    auto endsLine = [](char byte) { return byte == '\r' || byte == '\n'; };
    if (std::any_of(bytes.begin(), bytes.end(), endsLine)) return bytes;
    // The wait of a read's first slice: a byte that takes longer is left to the next read, whose
    // wait may let keys and script lines in.
    Backend& port = backend();
    port.serialReadUnnoticedBeforeLineEnd(bytes, maxBytes, std::min(port.receiverSliceSeconds(), port.serialTimeoutSeconds()));
    return bytes;
}

void setTakenByteWatcher(TakenByteWatcher watcher) { takenByteWatcher = watcher; }

void setPortWithFiles(PortWithFiles rule) { portWithFiles = rule; }

void serialCloseWithFiles() {
    if (portWithFiles == PortWithFiles::Closed) serialClose();
}

std::string serialReadItem() {
    stepBoundary();
    requireOpen();
    ItemScanner scanner;
    while (!scanner.feed(nextWatchedByte())) {
    }
    return scanner.item;
}

}  // namespace platform
