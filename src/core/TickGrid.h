// SPDX-License-Identifier: MIT
// The ticks of a repeating timer that has run since a fixed start, kept as times rather than
// as a running timer: a timer whose ticks mostly find nothing to do can sleep through them and
// still wake on the same grid when there is work. The time is given by the caller, so a test
// can drive it.
#pragma once

#include <chrono>

class TTickGrid
{
public:
    using ms = std::chrono::milliseconds;

    constexpr TTickGrid(ms origin, ms interval) : fOrigin(origin), fInterval(interval) {}

    ms Interval() const { return fInterval; }
    // How long from `now` to the grid's next tick: the first one after now, a whole interval
    // when now is a tick itself (that one is due already). A time before the start waits for
    // the first tick after the start.
    ms DelayToNextTick(ms now) const
    {
        if (fInterval <= ms::zero())
            return ms::zero();
        if (now < fOrigin)
            return fOrigin - now + fInterval;
        return fInterval - (now - fOrigin) % fInterval;
    }

private:
    ms fOrigin;
    ms fInterval;
};
