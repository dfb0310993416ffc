// Any text, delimiter and split limit. Joining the pieces back with the delimiter must give the
// text, and the number of pieces must follow the limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "windowing/context.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "split property broken: %s\n", what);
        std::abort();
    }
}

// Non-overlapping occurrences, searched from the left.
std::size_t occurrences(const std::string& text, const std::string& delimiter) {
    std::size_t count = 0;
    for (std::size_t at = text.find(delimiter); at != std::string::npos;
         at = text.find(delimiter, at + delimiter.size()))
        ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    int max_splits = -1;
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            break;
        case 1:
            max_splits = in.ConsumeIntegralInRange(-3, 8);
            break;
        default:
            max_splits = in.ConsumeIntegral<int>();
            break;
    }
    const std::string delimiter = in.ConsumeRandomLengthString(4);
    const std::string text = in.ConsumeRemainingBytesAsString();

    const std::vector<std::string> pieces = Orv::split(text, delimiter, max_splits);
    require(!pieces.empty(), "at least one piece");

    std::string joined = pieces[0];
    for (std::size_t i = 1; i < pieces.size(); ++i)
        joined += delimiter + pieces[i];
    require(joined == text, "the pieces joined by the delimiter give the text");

    if (delimiter.empty()) {
        require(pieces.size() == 1, "an empty delimiter keeps the text whole");
        return 0;
    }
    const std::size_t natural = occurrences(text, delimiter) + 1;
    std::size_t expected = natural;
    if (max_splits != -1) {
        const std::size_t keep = max_splits > 0 ? static_cast<std::size_t>(max_splits) + 1 : 1;
        if (expected > keep)
            expected = keep;
    }
    require(pieces.size() == expected, "one piece per occurrence, up to the limit");
    // All pieces but a merged last one are free of the delimiter.
    for (std::size_t i = 0; i + 1 < pieces.size() || (natural == expected && i < pieces.size());
         ++i) {
        require(pieces[i].find(delimiter) == std::string::npos, "no delimiter inside a piece");
    }
    return 0;
}
