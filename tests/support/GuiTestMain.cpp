// SPDX-License-Identifier: MIT
// The main of the tests of the window and the program: a QApplication on the offscreen
// platform, with a desktop-sized screen unless the test chose a screen of its own.
#include "support/DesktopScreen.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const TTestHomeScope home;
    UseDesktopSizedOffscreenScreen(home.Path());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
