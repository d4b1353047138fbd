// SPDX-License-Identifier: MIT
// The strip charts of the level history window, drawn with the program's own painter.
//
// One strip per radio: the audio level on the level meter's logarithmic scale (the diagram's
// LevelToScale, so a trace stands where the meter's bar stood), the detection threshold as a
// red line at the same scale, receive detection as green shading behind them and PTT as a red
// lane under the strip. Connection events are grey vertical lines through both strips.
//
// Whatever the span, a paint costs in proportion to the chart's width and the samples shown,
// never more: the samples are first folded into per-column figures (lowest and highest level,
// any detection, any PTT, the last threshold), and only those columns are drawn.
#pragma once

#include "core/LevelRecorder.h"

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;

namespace HistoryColors {
inline const QColor Background{255, 255, 255};
inline const QColor Grid{220, 220, 220};
inline const QColor Text{0, 0, 0};
inline const QColor Level{0, 60, 200};
inline const QColor Threshold{210, 0, 0};
inline const QColor RxShade{190, 240, 190};
inline const QColor RxOn{0, 150, 0};
inline const QColor Ptt{230, 0, 0};
inline const QColor PttLane{236, 236, 236};
inline const QColor Event{120, 120, 120};
} // namespace HistoryColors

// The time shown: from EndMs() - spanMs to endMs on the recorder's monotonic clock.
struct THistoryRange
{
    int64_t endMs = 0;
    int64_t spanMs = 10000;
    int64_t StartMs() const { return endMs - spanMs; }
};

// Where a strip's parts lie, in logical pixels of the chart.
struct THistoryStrip
{
    QRect title; // the line of current values above the plot
    QRect plot;  // level, threshold and detection
    QRect ptt;   // the PTT lane
};

struct THistoryGeometry
{
    THistoryStrip strip[2];
    QRect timeAxis; // the time labels under both strips

    // The y of a level in strip r's plot, on the meter's logarithmic scale (clamped to it).
    int LevelY(int r, int32_t level) const;
    // The x of a time in the plots.
    double TimeX(const THistoryRange &range, int64_t ms) const;
};

THistoryGeometry LayoutHistoryChart(int width, int height);

// The spans the window offers, in milliseconds, shortest first: 10 s to 30 min.
const std::vector<int64_t> &HistorySpans();
// "10 s", "1 min", "30 min".
QString HistorySpanText(int64_t spanMs);

// A report holds until the next sample, or for this long at most: a longer gap is drawn empty.
inline constexpr int64_t kHistoryHoldMs = 500;

// The line of current values of radio r (0 = A) for the strip's title.
QString HistoryTitle(int r, const TLevelSample &latest, bool hasReport);

class THistoryPainter
{
public:
    // The whole chart. exposed: the part of the chart to paint (all of it when null); only the
    // samples under it are looked at.
    void Paint(QPainter &p, const THistoryGeometry &g, const TLevelRecorder &rec,
               const THistoryRange &range, const QRect &exposed = QRect());

    // Its parts, for a view that repaints only those that changed. Paint draws them all; none
    // overlaps another but the borders, drawn over the plots.
    // The plots and their PTT lanes (backgrounds, grid, shading, events, threshold, trace).
    void PaintPlots(QPainter &p, const THistoryGeometry &g, const TLevelRecorder &rec,
                    const THistoryRange &range, const QRect &exposed = QRect());
    // The plots' borders, over what PaintPlots drew.
    void PaintBorders(QPainter &p, const THistoryGeometry &g);
    // The level and PTT labels left of the strips.
    void PaintLabels(QPainter &p, const THistoryGeometry &g);
    // The line of current values above each strip.
    void PaintTitles(QPainter &p, const THistoryGeometry &g, const TLevelRecorder &rec);
    // The wall-clock ticks under the strips.
    void PaintTimeAxis(QPainter &p, const THistoryGeometry &g, const TLevelRecorder &rec,
                       const THistoryRange &range);

private:
    // Per column of the plot; reused from paint to paint.
    struct TColumn
    {
        int minY[2];
        int maxY[2];
        int lastY[2];
        int detY[2];
        uint8_t flags;
        bool any;
    };
    std::vector<TColumn> fColumns;
    std::vector<int> fEventX;
    std::vector<QRect> fTrace;
    // g.LevelY for the levels 0 to 4096, per strip.
    static constexpr int kLevelTable = 4097;
    int LevelY(const THistoryGeometry &g, int r, int32_t level);
    std::vector<int> fLevelY[2];
    int fLevelYHeight[2] = {-1, -1};
    int fLevelYTop[2] = {-1, -1};
    // Texts laid out once: the time labels in view (a new one appears once per tick step) and
    // the marks of the titles.
    struct TTimeLabel
    {
        int64_t wallMs;
        QStaticText text;
        int width;
        bool used;
    };
    std::vector<TTimeLabel> fTimeLabels;
    QStaticText fRxMark{QStringLiteral("RX")};
    QStaticText fPttMark{QStringLiteral("PTT")};
};

// The samples of the shown span as CSV (core/LevelCsv.h), times counted from the first.
QByteArray HistoryCsv(const TLevelRecorder &rec, const THistoryRange &range);
