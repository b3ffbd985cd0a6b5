#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

#include "support/scratchbook.h"
#include "support/tempdirs.h"

// Read by LeakSanitizer at start-up, so the suppressions (system libraries only) apply
// under ctest and when a test binary is run by hand alike.
extern "C" const char *__lsan_default_options()
{
    return "suppressions=" TAVOR_SOURCE_DIR_DEFAULT "/tests/lsan.supp";
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fixtures find schema/ and test data through this.
    if (qEnvironmentVariableIsEmpty("TAVOR_SOURCE_DIR"))
        qputenv("TAVOR_SOURCE_DIR", TAVOR_SOURCE_DIR_DEFAULT);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // Every test process gets its own home and settings root, never the user's.
    testsupport::TempDirs dirs;
    const int status = RUN_ALL_TESTS();
    testsupport::dropSeededMasters();
    // A filter that matches nothing is a mistyped name, not a pass.
    if (status == 0 && !GTEST_FLAG_GET(list_tests) && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        fprintf(stderr, "no test matches --gtest_filter=%s\n", GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return status;
}
