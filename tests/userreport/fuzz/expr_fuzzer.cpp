// libFuzzer entry for the report-expression translator; built with clang when TAVOR_FUZZ is on.
#include "tests/userreport/fuzz/exprfuzzcheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (const auto broken = exprfuzz::checkExpressionInput(data, size)) {
        std::fprintf(stderr, "expression fuzz: %s\n", broken->c_str());
        std::abort();
    }
    if (const auto broken = exprfuzz::checkReportInput(data, size)) {
        std::fprintf(stderr, "report fuzz: %s\n", broken->c_str());
        std::abort();
    }
    return 0;
}
