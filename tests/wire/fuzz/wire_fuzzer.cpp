// libFuzzer entry for the wire parsers; built with clang when TAVOR_FUZZ is on.
#include "tests/wire/fuzz/wirefuzzcheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (const auto broken = wirefuzz::checkWireInput(data, size)) {
        std::fprintf(stderr, "wire fuzz: %s\n", broken->c_str());
        std::abort();
    }
    return 0;
}
