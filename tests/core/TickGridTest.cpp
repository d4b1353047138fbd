// SPDX-License-Identifier: MIT
// A repeating timer's ticks as times since its start, on a clock the test drives.
#include "core/TickGrid.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(TickGrid, TheNextTickKeepsThePhaseOfTheStartWhateverTheTimeAsked)
{
    const TTickGrid grid(5000ms, 100ms);
    const struct
    {
        std::chrono::milliseconds now;
        std::chrono::milliseconds delay;
    } rows[] = {
        {5000ms, 100ms},    // the start itself: the first tick is an interval later
        {5001ms, 99ms},     //
        {5099ms, 1ms},      //
        {5100ms, 100ms},    // on a tick: that one is due already, the next one follows
        {5137ms, 63ms},     //
        {86405050ms, 50ms}, // a day later, still on the start's grid
        {4990ms, 110ms},    // before the start: the first tick after it
    };
    for (const auto &r : rows)
        EXPECT_EQ(grid.DelayToNextTick(r.now), r.delay) << r.now.count();
}

} // namespace
