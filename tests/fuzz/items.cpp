// The item and line readers of the system's text files and of the receiver: a file of any bytes
// reads as items (or lines) up to its end, where reading on fails with 62; the end-of-file test
// says so exactly when it will. The first byte chooses items or lines.
#include "fuzz_support.h"

#include "platform/common/items.h"
#include "platform/failure.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Drives drives;
    static fuzzing::Backend backend;
    if (size == 0) return 0;
    bool lines = data[0] & 1;
    std::string_view text = fuzzing::asText(data + 1, size - 1);
    backend.start({}, 1000);
    fuzzing::Drives::write(drives.a / "ITEMS.DAT", text);

    // The reader of a whole text in memory agrees with the file reader item for item.
    std::vector<std::string> split = platform::splitItems(text);
    platform::fileOpen(1, "A:ITEMS.DAT", platform::FileMode::Input);
    std::size_t read = 0;
    for (;;) {
        bool atEnd = platform::fileEof(1);
        try {
            std::string item = lines ? platform::fileReadLine(1) : platform::fileReadItem(1);
            if (item.size() > platform::maxItemBytes) __builtin_trap();
            if (!lines && (atEnd || read >= split.size() || split[read] != item)) __builtin_trap();
            ++read;
        } catch (const platform::Failure& failure) {
            if (failure.number != platform::failurePastEnd) __builtin_trap();
            if (!lines && (!atEnd || read != split.size())) __builtin_trap();
            break;
        }
        if (read > text.size() + 1) __builtin_trap();
    }
    platform::fileClose(1);
    return 0;
}
