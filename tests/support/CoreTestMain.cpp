// SPDX-License-Identifier: MIT
// The main of the tests below the window (core, link, storage, ports, the command-line tool):
// a QCoreApplication for the event loop, timers and socket notifiers, and no GUI at all.
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char **argv)
{
    const TTestHomeScope home;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
