// SPDX-License-Identifier: MIT
#include "core/LevelRecorder.h"

#include <algorithm>
#include <bit>

namespace {

int16_t Threshold(int32_t v)
{
    // Thresholds are kept in 16 bits; a value outside the int16_t range is pinned to its edge, so
    // 40000 becomes 32767.
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

TLevelSample MakeLevelSample(int64_t monoMs, int64_t wallMs, const TLevelReport &r)
{
    TLevelSample s;
    s.monoMs = monoMs;
    s.wallMs = wallMs;
    s.levelA = r.levelA;
    s.levelB = r.levelB;
    s.detLevelA = Threshold(r.detLevelA);
    s.detLevelB = Threshold(r.detLevelB);
    // Each true flag sets its bit: rxA and pttB give 1 | 8 = 9.
    s.flags = uint8_t((r.rxA ? TLevelSample::kRxA : 0) | (r.rxB ? TLevelSample::kRxB : 0) |
                      (r.pttA ? TLevelSample::kPttA : 0) | (r.pttB ? TLevelSample::kPttB : 0));
    s.kind = TLevelEvent::Report;
    s.reports = 1;
    return s;
}

// The ring holds capacity rounded up to a power of two, at least 2, so an index wraps with &
// fMask; asking for 100 gives 128 slots and a mask of 127.
TLevelRecorder::TLevelRecorder(size_t capacity)
    : fRing(std::make_unique_for_overwrite<TLevelSample[]>(
          std::bit_ceil(std::max<size_t>(capacity, 2)))),
      fMask(std::bit_ceil(std::max<size_t>(capacity, 2)) - 1)
{
    fLatest = MakeLevelSample(0, 0, TLevelReport{});
}

void TLevelRecorder::Merge(TLevelSample &into, const TLevelSample &s)
{
    into.levelA = std::max(into.levelA, s.levelA);
    into.levelB = std::max(into.levelB, s.levelB);
    into.detLevelA = s.detLevelA;
    into.detLevelB = s.detLevelB;
    into.flags |= s.flags;
    // The count stops at 65535 rather than wrapping to 0.
    if (into.reports != UINT16_MAX)
        ++into.reports;
}

void TLevelRecorder::RecordEvent(int64_t monoMs, int64_t wallMs, TLevelEvent event)
{
    ++fChanges;
    TLevelSample s = MakeLevelSample(monoMs, wallMs, TLevelReport{});
    s.kind = event;
    s.reports = 0;
    // Clamping to the newest sample keeps monoMs non-decreasing from oldest to newest, which
    // LowerBound's binary search relies on.
    if (fSize != 0)
        s.monoMs = std::max(s.monoMs, Newest().monoMs);
    Push(s);
}

size_t TLevelRecorder::LowerBound(int64_t monoMs) const
{
    size_t lo = 0;
    size_t hi = fSize;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (At(mid).monoMs < monoMs)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void TLevelRecorder::Clear()
{
    // The ring itself is kept; only its indices and counters go back to zero, and fChanges still
    // grows so a view draws again.
    ++fChanges;
    fStart = 0;
    fSize = 0;
    fReportCount = 0;
    fDropped = 0;
    fLatest = MakeLevelSample(0, 0, TLevelReport{});
}
