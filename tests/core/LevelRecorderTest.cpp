// SPDX-License-Identifier: MIT
// The level history's ring: how much time it covers at each rate, how it wraps, how a flood is
// thinned without losing a blip, and the CSV lines of its samples.
#include "core/LevelRecorder.h"
#include "core/LevelCsv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int64_t kWall0 = 1797170709000; // 2026-12-13T14:05:09.000Z

TLevelReport Quiet(int32_t level = 10)
{
    TLevelReport r;
    r.levelA = level;
    r.levelB = level / 2;
    r.detLevelA = 300;
    r.detLevelB = 250;
    return r;
}

TEST(LevelRecorder, CoversItsSpanAtEveryRateWithoutGrowing)
{
    const struct
    {
        const char *what;
        int64_t intervalMs; // between two reports
        int64_t minutes;    // fed for this long
        bool everyReportKept;
        int64_t coveredMinutesAtLeast; // newest - oldest
    } rows[] = {
        {"normal rate, half an hour", 100, 30, true, 29},
        {"normal rate, two hours: the last 109 minutes", 100, 120, true, 109},
        {"twice the normal rate, an hour", 50, 60, true, 54},
        {"flood at 115200 baud (one report each 2 ms), an hour", 2, 60, false, 43},
        {"one report each millisecond, an hour", 1, 60, false, 43},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        TLevelRecorder rec;
        const int64_t t0 = 5000;
        const int64_t n = row.minutes * 60000 / row.intervalMs;
        for (int64_t i = 0; i < n; ++i)
            rec.Record(t0 + i * row.intervalMs, kWall0 + i * row.intervalMs, Quiet());
        EXPECT_LE(rec.Size(), rec.Capacity());
        EXPECT_EQ(rec.Capacity(), 65536u);
        EXPECT_EQ(rec.ReportCount(), uint64_t(n));
        const int64_t covered = rec.Newest().monoMs - rec.At(0).monoMs;
        EXPECT_GE(covered, row.coveredMinutesAtLeast * 60000);
        if (row.everyReportKept) {
            // Each kept sample is one report, spaced as they came.
            for (size_t i = 1; i < rec.Size(); i += 997) {
                EXPECT_EQ(rec.At(i).reports, 1);
                EXPECT_EQ(rec.At(i).monoMs - rec.At(i - 1).monoMs, row.intervalMs);
            }
        } else {
            EXPECT_EQ(rec.Size(), rec.Capacity()); // full, and no larger
            // Reports closer than 40 ms are merged into one sample.
            EXPECT_EQ(rec.At(rec.Size() / 2).reports, 40 / row.intervalMs);
        }
    }
}

TEST(LevelRecorder, WrapsAroundKeepingTheNewestInOrder)
{
    TLevelRecorder rec(4);
    ASSERT_EQ(rec.Capacity(), 4u);
    for (int i = 0; i < 7; ++i)
        rec.Record(1000 + 100 * i, kWall0 + 100 * i, Quiet(100 + i));
    ASSERT_EQ(rec.Size(), 4u);
    EXPECT_EQ(rec.Dropped(), 3u);
    const struct
    {
        size_t index;
        int64_t monoMs;
        int32_t levelA;
    } kept[] = {{0, 1300, 103}, {1, 1400, 104}, {2, 1500, 105}, {3, 1600, 106}};
    for (const auto &k : kept) {
        EXPECT_EQ(rec.At(k.index).monoMs, k.monoMs);
        EXPECT_EQ(rec.At(k.index).levelA, k.levelA);
    }
    // The search runs over the wrapped ring in time order.
    const struct
    {
        int64_t t;
        size_t index;
    } bounds[] = {{0, 0}, {1300, 0}, {1301, 1}, {1450, 2}, {1600, 3}, {1601, 4}};
    for (const auto &b : bounds)
        EXPECT_EQ(rec.LowerBound(b.t), b.index) << b.t;
}

TEST(LevelRecorder, AFloodIsThinnedKeepingPeaksAndEveryBlip)
{
    TLevelRecorder rec(64);
    // One report a millisecond for 200 ms: quiet, except a peak of A at 57 ms, a single
    // report of receive detection on B at 130 ms and one of PTT on A at 199 ms.
    for (int64_t ms = 0; ms < 200; ++ms) {
        TLevelReport r = Quiet(20);
        if (ms == 57)
            r.levelA = 3000;
        if (ms == 130)
            r.rxB = true;
        if (ms == 199)
            r.pttA = true;
        r.detLevelA = int32_t(300 + ms); // the threshold moved while the flood ran
        rec.Record(ms, kWall0 + ms, r);
    }
    ASSERT_EQ(rec.Size(), 5u); // 200 ms in 40 ms samples
    const struct
    {
        int64_t monoMs;
        int32_t levelA;
        uint8_t flags;
        int16_t detLevelA; // the last report's
    } samples[] = {
        {0, 20, 0, 339},
        {40, 3000, 0, 379},
        {80, 20, 0, 419},
        {120, 20, TLevelSample::kRxB, 459},
        {160, 20, TLevelSample::kPttA, 499},
    };
    for (size_t i = 0; i < rec.Size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.At(i).monoMs, samples[i].monoMs);
        EXPECT_EQ(rec.At(i).levelA, samples[i].levelA);
        EXPECT_EQ(rec.At(i).flags, samples[i].flags);
        EXPECT_EQ(rec.At(i).detLevelA, samples[i].detLevelA);
        EXPECT_EQ(rec.At(i).reports, 40);
    }
    // The latest report stays readable as it came.
    EXPECT_TRUE(rec.Latest().PttA());
    EXPECT_EQ(rec.Latest().levelA, 20);
}

TEST(LevelRecorder, EventsAreNeverThinnedAndTimeNeverRunsBack)
{
    TLevelRecorder rec(16);
    rec.Record(1000, kWall0, Quiet());
    rec.RecordEvent(1010, kWall0 + 10, TLevelEvent::Silent);
    rec.Record(1020, kWall0 + 20, Quiet()); // within kMergeMs of the report, but after an event
    rec.Record(1005, kWall0 + 25, Quiet()); // a clock that ran back: taken as the last time
    ASSERT_EQ(rec.Size(), 3u);
    EXPECT_EQ(rec.At(1).kind, TLevelEvent::Silent);
    EXPECT_EQ(rec.At(2).kind, TLevelEvent::Report);
    EXPECT_EQ(rec.At(2).reports, 2);
    EXPECT_EQ(rec.Latest().monoMs, 1020);
    EXPECT_EQ(rec.ReportCount(), 3u);
}

TEST(LevelCsv, LinesHoldTheSameColumnsForReportsAndEvents)
{
    EXPECT_EQ(LevelCsv::Header(), QByteArray("time,elapsed_s,level_a,level_b,rx_a,rx_b,ptt_a,"
                                             "ptt_b,det_level_a,det_level_b,event\n"));
    TLevelReport r;
    r.levelA = 1234;
    r.levelB = -5;
    r.rxA = true;
    r.pttB = true;
    r.detLevelA = 1023;
    r.detLevelB = 0;
    TLevelSample event = MakeLevelSample(61000, kWall0 + 61000, {});
    event.kind = TLevelEvent::Silent;
    const struct
    {
        TLevelSample sample;
        int64_t origin;
        const char *line;
    } rows[] = {
        {MakeLevelSample(1250, kWall0 + 250, r), 1000,
         "2026-12-13T14:05:09.250Z,0.250,1234,-5,1,0,0,1,1023,0,\n"},
        {MakeLevelSample(3601000, kWall0 + 3600000, {}), 1000,
         "2026-12-13T15:05:09.000Z,3600.000,0,0,0,0,0,0,0,0,\n"},
        {event, 1000, "2026-12-13T14:06:10.000Z,60.000,,,,,,,,,silent\n"},
    };
    for (const auto &row : rows) {
        QByteArray out;
        LevelCsv::AppendLine(out, row.sample, row.origin);
        EXPECT_EQ(out, QByteArray(row.line));
        // Every line has the header's eleven columns.
        EXPECT_EQ(out.count(','), LevelCsv::Header().count(','));
    }
}

} // namespace
