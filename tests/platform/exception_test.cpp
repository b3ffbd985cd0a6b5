/*
 * Checks that Chinese text survives a throw, both in message() and as UTF-8 in what().
 */
#include "platform/exception.h"

#include <gtest/gtest.h>

TEST(Exception, KeepsChineseMessage)
{
    const QString text = QStringLiteral("调用未知的接口:ABC");
    try {
        throw platform::EConvertError(text);
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), text);
        EXPECT_EQ(QString::fromUtf8(e.what()), text);
    }
}
