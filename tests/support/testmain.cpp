#include <QApplication>
#include <gtest/gtest.h>

#include "support/tempdirs.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // Every test process gets its own home and settings root, never the user's.
    testsupport::TempDirs dirs;
    return RUN_ALL_TESTS();
}
