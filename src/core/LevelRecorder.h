// SPDX-License-Identifier: MIT
// The level history: what the status reports said about both radios (audio levels, receive
// detection, PTT), each radio's detection threshold at that moment, and the connection events,
// each stamped with a monotonic and a wall-clock time.
//
// The samples live in one ring that is allocated once and never grows. At the normal rate of
// ten reports a second every report has a sample of its own; reports that come closer together
// than kMergeMs (a flood) are thinned into the sample before them: that sample keeps the
// highest level of each radio, and a receive detection or PTT that any of them reported, so a
// short blip is never lost. The ring therefore covers at least Capacity() × kMergeMs of time
// whatever the rate: 43 minutes with the default capacity, nearly two hours at ten reports a
// second. Recording a report is a handful of stores into the ring; the pages of the ring are
// only touched as it fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// What a sample records: a status report, or a change of the connection.
enum class TLevelEvent : uint8_t
{
    Report,     // a status report
    PortOpened, // the port opened; the unit has not answered yet
    PortClosed, // the port closed (or was never opened)
    PortError,  // the port reported a line error
    Connected,  // the unit answers
    Silent,     // the unit fell silent
};

// One status report as the window (or tandor-cli) handled it.
struct TLevelReport
{
    int32_t levelA = 0;
    int32_t levelB = 0;
    bool rxA = false;
    bool rxB = false;
    bool pttA = false;
    bool pttB = false;
    int32_t detLevelA = 0; // the detection thresholds in force (DetLevelA, DetLevelB)
    int32_t detLevelB = 0;
};

// Left without initialisers on purpose: the ring is allocated without writing to it.
struct TLevelSample
{
    int64_t monoMs; // monotonic time of the first report in the sample
    int64_t wallMs; // wall-clock time then, milliseconds since 1970 UTC
    int32_t levelA; // the highest level of the reports in the sample
    int32_t levelB;
    int16_t detLevelA; // the threshold of the last report in the sample
    int16_t detLevelB;
    uint8_t flags; // kRxA ... kPttB: set when any report of the sample had it
    TLevelEvent kind;
    uint16_t reports; // reports thinned into this sample (1 for a sample of its own)

    static constexpr uint8_t kRxA = 1;
    static constexpr uint8_t kRxB = 2;
    static constexpr uint8_t kPttA = 4;
    static constexpr uint8_t kPttB = 8;

    bool RxA() const { return flags & kRxA; }
    bool RxB() const { return flags & kRxB; }
    bool PttA() const { return flags & kPttA; }
    bool PttB() const { return flags & kPttB; }
};
static_assert(sizeof(TLevelSample) == 32);

TLevelSample MakeLevelSample(int64_t monoMs, int64_t wallMs, const TLevelReport &report);

class TLevelRecorder
{
public:
    // Reports closer together than this share a sample.
    static constexpr int64_t kMergeMs = 40;
    // 2 MiB of samples: 43 minutes at any rate, 109 minutes at ten reports a second.
    static constexpr size_t kDefaultCapacity = size_t(1) << 16;

    explicit TLevelRecorder(size_t capacity = kDefaultCapacity);
    TLevelRecorder(const TLevelRecorder &) = delete;
    TLevelRecorder &operator=(const TLevelRecorder &) = delete;

    // A handled status report. Times that run backwards are taken as the last one.
    void Record(int64_t monoMs, int64_t wallMs, const TLevelReport &report)
    {
        ++fChanges;
        ++fReportCount;
        fLatest = MakeLevelSample(monoMs, wallMs, report);
        if (fSize != 0) {
            TLevelSample &last = fRing[(fStart + fSize - 1) & fMask];
            if (fLatest.monoMs < last.monoMs)
                fLatest.monoMs = last.monoMs;
            if (last.kind == TLevelEvent::Report && fLatest.monoMs - last.monoMs < kMergeMs) {
                Merge(last, fLatest);
                return;
            }
        }
        Push(fLatest);
    }
    // A change of the connection; never thinned.
    void RecordEvent(int64_t monoMs, int64_t wallMs, TLevelEvent event);

    size_t Capacity() const { return fMask + 1; }
    size_t Size() const { return fSize; }
    bool Empty() const { return fSize == 0; }
    // i = 0 is the oldest sample kept.
    const TLevelSample &At(size_t i) const { return fRing[(fStart + i) & fMask]; }
    const TLevelSample &Newest() const { return At(fSize - 1); }
    // The index of the first sample at or after monoMs (Size() when there is none).
    size_t LowerBound(int64_t monoMs) const;
    // The last report as it came, not thinned; all zero before the first.
    const TLevelSample &Latest() const { return fLatest; }
    bool HasReport() const { return fReportCount != 0; }
    // Every report recorded, thinned or not.
    uint64_t ReportCount() const { return fReportCount; }
    // Counts every call that changed the history, so a view knows when to draw again.
    uint64_t Changes() const { return fChanges; }
    // Samples pushed out of the ring by newer ones.
    uint64_t Dropped() const { return fDropped; }

    void Clear();

private:
    static void Merge(TLevelSample &into, const TLevelSample &s);
    void Push(const TLevelSample &s)
    {
        if (fSize == Capacity()) {
            fStart = (fStart + 1) & fMask;
            ++fDropped;
        } else {
            ++fSize;
        }
        fRing[(fStart + fSize - 1) & fMask] = s;
    }

    std::unique_ptr<TLevelSample[]> fRing;
    size_t fMask;
    size_t fStart = 0;
    size_t fSize = 0;
    TLevelSample fLatest{};
    uint64_t fReportCount = 0;
    uint64_t fChanges = 0;
    uint64_t fDropped = 0;
};
