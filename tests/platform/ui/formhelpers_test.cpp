/*
 * Checks two window helpers against the state Qt reports: where a centred window lands on the
 * primary screen, and which override cursor is active while nested WaitCursor objects live.
 */
#include "platform/ui/formhelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

TEST(CenterOnScreen, PutsTheWindowInTheMiddle)
{
    QWidget window;
    window.resize(200, 100);
    window.move(0, 0);
    centerOnScreen(&window);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Integer centres are rounded, so one pixel of difference is allowed.
    EXPECT_LE(qAbs(window.frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(qAbs(window.frameGeometry().center().y() - area.center().y()), 1);
}

TEST(WaitCursor, NestsAndRestores)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The inner object has gone, but the outer one must still hold its cursor.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
