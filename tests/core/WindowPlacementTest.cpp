// SPDX-License-Identifier: MIT
// Where the main window opens: its stored place when the window lies whole on a screen there,
// otherwise on the screen it is most on or nearest to; cut to an area smaller than the window.
#include "core/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, KeepsAPlaceOnAScreenAndMovesTheOthersOntoTheNearestScreen)
{
    const QSize window(962, 745); // the frame of the designed window
    const QRect one(0, 0, 1600, 900);
    const QRect two(1600, 0, 1280, 1024);
    const QRect laptop(0, 0, 1366, 741); // 768 less a panel of 27
    struct Row
    {
        const char *name;
        QPoint stored;
        QList<QRect> screens;
        TWindowPlacement expected;
    };
    const Row rows[] = {
        {"on the screen", {200, 100}, {one}, {{200, 100}, window}},
        {"partly off the right edge", {1400, 100}, {one}, {{638, 100}, window}},
        {"at the corner of the area", {638, 155}, {one}, {{638, 155}, window}},
        {"whole on the second screen", {1700, 200}, {one, two}, {{1700, 200}, window}},
        {"monitor unplugged: off to the right", {2500, 100}, {one}, {{638, 100}, window}},
        {"mostly on the second screen", {2500, 100}, {one, two}, {{1918, 100}, window}},
        {"above the screen: the title bar out of reach", {200, -20}, {one}, {{200, 0}, window}},
        {"title bar below the bottom edge", {200, 880}, {one}, {{200, 155}, window}},
        {"far off to the left and up", {-5000, -5000}, {one, two}, {{0, 0}, window}},
        {"the bottom buttons below the screen's edge",
         {200, 100},
         {QRect(0, 0, 1366, 768)},
         {{200, 23}, window}},
        {"a laptop's area lower than the window: cut to it",
         {200, 100},
         {laptop},
         {{200, 0}, {962, 741}}},
        {"smaller in both ways", {500, 50}, {QRect(0, 0, 800, 600)}, {{0, 0}, {800, 600}}},
        {"panel at the top of the screen",
         {200, 10},
         {QRect(0, 32, 1600, 868)},
         {{200, 32}, window}},
        {"no screen known", {2500, 100}, {}, {{2500, 100}, window}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const TWindowPlacement got = PlaceWindow(QRect(row.stored, window), row.screens);
        EXPECT_EQ(got.frameTopLeft, row.expected.frameTopLeft);
        EXPECT_EQ(got.frameSize, row.expected.frameSize);
    }
}

} // namespace
