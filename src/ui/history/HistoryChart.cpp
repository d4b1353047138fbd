// SPDX-License-Identifier: MIT
#include "ui/history/HistoryChart.h"

#include "core/LevelCsv.h"
#include "ui/diagram/DiagramGeometry.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeft = 48; // level labels
constexpr int kRight = 10;
constexpr int kTop = 4;
constexpr int kTitle = 18;
constexpr int kLaneGap = 2;
constexpr int kLane = 12;
constexpr int kStripGap = 10;
constexpr int kAxis = 18;
constexpr int kBottom = 4;

// The levels that get a grid line and a label.
constexpr int32_t kGridLevels[] = {10, 100, 1000};

} // namespace

int THistoryGeometry::LevelY(int r, int32_t level) const
{
    const QRect &plot = strip[r].plot;
    const double scale = std::clamp(LevelToScale(level), 0.0, 1.0);
    return plot.bottom() - int(std::lround(scale * (plot.height() - 1)));
}

double THistoryGeometry::TimeX(const THistoryRange &range, int64_t ms) const
{
    const QRect &plot = strip[0].plot;
    return plot.left() +
           double(ms - range.StartMs()) * plot.width() / double(std::max<int64_t>(range.spanMs, 1));
}

THistoryGeometry LayoutHistoryChart(int width, int height)
{
    THistoryGeometry g;
    const int w = std::max(width - kLeft - kRight, 10);
    const int fixed = kTop + 2 * (kTitle + kLaneGap + kLane) + kStripGap + kAxis + kBottom;
    const int plotH = std::max((height - fixed) / 2, 20);
    int y = kTop;
    for (THistoryStrip &s : g.strip) {
        s.title = QRect(kLeft, y, w, kTitle);
        s.plot = QRect(kLeft, y + kTitle, w, plotH);
        s.ptt = QRect(kLeft, s.plot.bottom() + 1 + kLaneGap, w, kLane);
        y = s.ptt.bottom() + 1 + kStripGap;
    }
    g.timeAxis = QRect(kLeft, g.strip[1].ptt.bottom() + 1, w, kAxis);
    return g;
}

const std::vector<int64_t> &HistorySpans()
{
    static const std::vector<int64_t> spans = {10000,  30000,  60000,  120000,
                                               300000, 600000, 1800000};
    return spans;
}

QString HistorySpanText(int64_t spanMs)
{
    if (spanMs < 60000)
        return QStringLiteral("%1 s").arg(spanMs / 1000);
    return QStringLiteral("%1 min").arg(spanMs / 60000);
}

QString HistoryTitle(int r, const TLevelSample &latest, bool hasReport)
{
    const QString radio = r == 0 ? QStringLiteral("Radio A") : QStringLiteral("Radio B");
    if (!hasReport)
        return radio + QStringLiteral("   no report yet");
    return QStringLiteral("%1   level %2   threshold %3")
        .arg(radio)
        .arg(r == 0 ? latest.levelA : latest.levelB)
        .arg(r == 0 ? latest.detLevelA : latest.detLevelB);
}

int THistoryPainter::LevelY(const THistoryGeometry &g, int r, int32_t level)
{
    // The meter's scale is a logarithm; the levels the unit reports (0 to 4096) are looked up
    // in a table made once per plot height.
    if (fLevelYHeight[r] != g.strip[r].plot.height() || fLevelYTop[r] != g.strip[r].plot.top()) {
        fLevelY[r].resize(kLevelTable);
        for (int v = 0; v < kLevelTable; ++v)
            fLevelY[r][size_t(v)] = g.LevelY(r, v);
        fLevelYHeight[r] = g.strip[r].plot.height();
        fLevelYTop[r] = g.strip[r].plot.top();
    }
    if (level < 0)
        return fLevelY[r][0];
    if (level < kLevelTable)
        return fLevelY[r][size_t(level)];
    return g.LevelY(r, level);
}

void THistoryPainter::Paint(QPainter &p, const THistoryGeometry &g, const TLevelRecorder &rec,
                            const THistoryRange &range, const QRect &exposed)
{
    PaintPlots(p, g, rec, range, exposed);
    PaintBorders(p, g);
    PaintLabels(p, g);
    PaintTitles(p, g, rec);
    PaintTimeAxis(p, g, rec, range);
}

void THistoryPainter::PaintPlots(QPainter &p, const THistoryGeometry &g, const TLevelRecorder &rec,
                                 const THistoryRange &range, const QRect &exposed)
{
    const int width = g.strip[0].plot.width();
    const int left = g.strip[0].plot.left();
    fColumns.assign(size_t(width), TColumn{{0, 0}, {0, 0}, {0, 0}, {0, 0}, 0, false});
    fEventX.clear();
    // Only the columns under the exposed part (and one beside it, for the trace's joins).
    int c0 = 0;
    int c1 = width;
    if (!exposed.isNull()) {
        c0 = std::clamp(exposed.left() - left - 2, 0, width);
        c1 = std::clamp(exposed.right() - left + 3, c0, width);
    }
    const auto columnTime = [&](int c) {
        return range.StartMs() + int64_t(double(c) * double(range.spanMs) / width);
    };

    // Fold the samples of those columns.
    size_t i = rec.LowerBound(columnTime(c0));
    if (i > 0)
        --i; // the sample before may hold into them
    const size_t end = rec.LowerBound(std::min(columnTime(c1) + 1, range.endMs + 1));
    for (; i < end; ++i) {
        const TLevelSample &s = rec.At(i);
        const double xa = g.TimeX(range, s.monoMs) - left;
        if (s.kind != TLevelEvent::Report) {
            if (xa >= 0 && xa < width)
                fEventX.push_back(left + int(xa));
            continue;
        }
        int64_t until = s.monoMs + kHistoryHoldMs;
        if (i + 1 < rec.Size())
            until = std::min(until, rec.At(i + 1).monoMs);
        const double xb = g.TimeX(range, std::max(until, s.monoMs + 1)) - left;
        int ca = int(std::floor(xa));
        int cb = int(std::ceil(xb)) - 1;
        ca = std::max(ca, c0);
        cb = std::min(cb, c1 - 1);
        if (cb < ca) {
            if (ca >= c1 || xb < c0)
                continue;
            cb = ca;
        }
        const int y[2] = {LevelY(g, 0, s.levelA), LevelY(g, 1, s.levelB)};
        const int det[2] = {LevelY(g, 0, s.detLevelA), LevelY(g, 1, s.detLevelB)};
        for (int c = ca; c <= cb; ++c) {
            TColumn &col = fColumns[size_t(c)];
            for (int r = 0; r < 2; ++r) {
                if (!col.any) {
                    col.minY[r] = col.maxY[r] = y[r];
                } else {
                    col.minY[r] = std::min(col.minY[r], y[r]);
                    col.maxY[r] = std::max(col.maxY[r], y[r]);
                }
                col.lastY[r] = y[r];
                col.detY[r] = det[r];
            }
            col.flags |= s.flags;
            col.any = true;
        }
    }

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    static constexpr uint8_t kRx[2] = {TLevelSample::kRxA, TLevelSample::kRxB};
    static constexpr uint8_t kPtt[2] = {TLevelSample::kPttA, TLevelSample::kPttB};

    // Runs of columns where pred holds, handed to draw(first, count).
    const auto runs = [&](auto pred, auto draw) {
        int start = -1;
        for (int c = 0; c <= width; ++c) {
            const bool on = c < width && pred(fColumns[size_t(c)]);
            if (on && start < 0)
                start = c;
            else if (!on && start >= 0) {
                draw(start, c - start);
                start = -1;
            }
        }
    };

    for (int r = 0; r < 2; ++r) {
        const THistoryStrip &s = g.strip[r];
        p.fillRect(s.plot, HistoryColors::Background);
        runs([&](const TColumn &c) { return c.any && (c.flags & kRx[r]); },
             [&](int c, int n) {
                 p.fillRect(QRect(left + c, s.plot.top(), n, s.plot.height()),
                            HistoryColors::RxShade);
             });
        p.setPen(QPen(HistoryColors::Grid, 0));
        for (const int32_t level : kGridLevels) {
            const int y = g.LevelY(r, level);
            p.drawLine(s.plot.left(), y, s.plot.right(), y);
        }

        // PTT lane.
        p.fillRect(s.ptt, HistoryColors::PttLane);
        runs([&](const TColumn &c) { return c.any && (c.flags & kPtt[r]); },
             [&](int c, int n) {
                 p.fillRect(QRect(left + c, s.ptt.top(), n, s.ptt.height()), HistoryColors::Ptt);
             });

        // Connection events through the plot and the lane.
        p.setPen(QPen(HistoryColors::Event, 0, Qt::DashLine));
        for (const int x : fEventX)
            p.drawLine(x, s.plot.top(), x, s.ptt.bottom());

        // Threshold and trace stay inside the plot, whatever the pen's width.
        p.setClipRect(s.plot, Qt::IntersectClip);
        // Threshold: one line per run of columns at the same height.
        p.setPen(QPen(HistoryColors::Threshold, 2, Qt::SolidLine, Qt::FlatCap));
        {
            int start = -1;
            int y = 0;
            for (int c = 0; c <= width; ++c) {
                const bool on = c < width && fColumns[size_t(c)].any;
                const int cy = on ? fColumns[size_t(c)].detY[r] : 0;
                if (start >= 0 && (!on || cy != y)) {
                    p.drawLine(QPointF(left + start, y + 0.5), QPointF(left + c, y + 0.5));
                    start = -1;
                }
                if (on && start < 0) {
                    start = c;
                    y = cy;
                }
            }
        }

        // Level trace, two pixels wide: in each column a bar from its lowest to its highest
        // level, reaching to where the column before ended, so that the steps join. Filled
        // rectangles: a wide pen's stroke of thousands of joined points costs a hundred times
        // as much.
        fTrace.clear();
        int prevLast = -1;
        for (int c = 0; c < width; ++c) {
            const TColumn &col = fColumns[size_t(c)];
            if (!col.any) {
                prevLast = -1;
                continue;
            }
            int top = col.minY[r];
            int bottom = col.maxY[r];
            if (prevLast >= 0) {
                top = std::min(top, prevLast);
                bottom = std::max(bottom, prevLast);
            }
            const QRect bar(left + c - 1, top - 1, 2, bottom - top + 2);
            // A flat stretch is one rectangle, not one per column.
            if (!fTrace.empty() && fTrace.back().top() == bar.top() &&
                fTrace.back().bottom() == bar.bottom() && fTrace.back().right() >= bar.left())
                fTrace.back().setRight(bar.right());
            else
                fTrace.push_back(bar);
            prevLast = col.lastY[r];
        }
        p.setPen(Qt::NoPen);
        p.setBrush(HistoryColors::Level);
        p.drawRects(fTrace.data(), int(fTrace.size()));
        p.setBrush(Qt::NoBrush);
        // Back to the clip the caller gave (if any).
        p.restore();
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.restore();
}

void THistoryPainter::PaintBorders(QPainter &p, const THistoryGeometry &g)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(HistoryColors::Grid, 0));
    // Four lines: the same pixels as drawRect, which strokes the outline as a path, at a
    // fraction of the cost.
    for (const THistoryStrip &s : g.strip) {
        const QRect &r = s.plot;
        const QLine sides[] = {{r.left(), r.top(), r.right(), r.top()},
                               {r.right(), r.top(), r.right(), r.bottom()},
                               {r.right(), r.bottom(), r.left(), r.bottom()},
                               {r.left(), r.bottom(), r.left(), r.top()}};
        p.drawLines(sides, 4);
    }
    p.restore();
}

void THistoryPainter::PaintLabels(QPainter &p, const THistoryGeometry &g)
{
    p.save();
    const QFontMetrics fm(p.font());
    p.setPen(HistoryColors::Text);
    for (int r = 0; r < 2; ++r) {
        const THistoryStrip &s = g.strip[r];
        for (const int32_t level : kGridLevels) {
            const int y = g.LevelY(r, level);
            p.drawText(QRect(0, y - fm.height() / 2, kLeft - 4, fm.height()),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(level));
        }
        p.drawText(QRect(0, s.ptt.top() - 2, kLeft - 4, s.ptt.height() + 4),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("PTT"));
    }
    p.restore();
}

void THistoryPainter::PaintTitles(QPainter &p, const THistoryGeometry &g, const TLevelRecorder &rec)
{
    p.save();
    const QFontMetrics fm(p.font());
    static constexpr uint8_t kRx[2] = {TLevelSample::kRxA, TLevelSample::kRxB};
    static constexpr uint8_t kPtt[2] = {TLevelSample::kPttA, TLevelSample::kPttB};
    // The marks' texts never change: laid out once (again only if the font changes).
    // Where drawText would put a line centred in box (the painter's font lays them out).
    const auto centred = [&](const QRect &box, const QStaticText &text) {
        p.drawStaticText(
            QPointF(box.left() + (box.width() - fm.horizontalAdvance(text.text())) / 2.0,
                    box.top() + (box.height() - fm.height()) / 2.0),
            text);
    };
    for (int r = 0; r < 2; ++r) {
        const THistoryStrip &s = g.strip[r];
        // Title: the current values, and the detection and PTT state as two marks.
        const TLevelSample &now = rec.Latest();
        p.setPen(HistoryColors::Text);
        // At the baseline drawText(rect, AlignLeft | AlignVCenter) would take, without the
        // layout into lines that a rectangle asks for: it changes with every report.
        p.drawText(QPointF(s.title.left(),
                           s.title.top() + (s.title.height() - fm.height()) / 2.0 + fm.ascent()),
                   HistoryTitle(r, now, rec.HasReport()));
        const bool rx = rec.HasReport() && (now.flags & kRx[r]);
        const bool ptt = rec.HasReport() && (now.flags & kPtt[r]);
        const int markW = fm.horizontalAdvance(QStringLiteral("PTT")) + 10;
        const QRect pttMark(s.title.right() - markW + 1, s.title.top() + 2, markW,
                            s.title.height() - 4);
        const QRect rxMark = pttMark.translated(-markW - 6, 0);
        p.fillRect(rxMark, rx ? HistoryColors::RxOn : HistoryColors::PttLane);
        p.fillRect(pttMark, ptt ? HistoryColors::Ptt : HistoryColors::PttLane);
        p.setPen(rx ? HistoryColors::Background : HistoryColors::Event);
        centred(rxMark, fRxMark);
        p.setPen(ptt ? HistoryColors::Background : HistoryColors::Event);
        centred(pttMark, fPttMark);
    }
    p.restore();
}

void THistoryPainter::PaintTimeAxis(QPainter &p, const THistoryGeometry &g,
                                    const TLevelRecorder &rec, const THistoryRange &range)
{
    // Time axis: wall-clock ticks at a round step, about six across.
    if (rec.Empty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(HistoryColors::Text);
    const QFontMetrics fm(p.font());
    for (TTimeLabel &label : fTimeLabels)
        label.used = false;
    const int64_t offset = rec.Newest().wallMs - rec.Newest().monoMs;
    static constexpr int64_t kSteps[] = {1000,  2000,  5000,   10000,  15000,
                                         30000, 60000, 120000, 300000, 600000};
    int64_t step = kSteps[std::size(kSteps) - 1];
    for (const int64_t candidate : kSteps) {
        if (range.spanMs / candidate <= 6) {
            step = candidate;
            break;
        }
    }
    const int64_t wallStart = range.StartMs() + offset;
    for (int64_t t = (wallStart / step + 1) * step; t <= range.endMs + offset; t += step) {
        const int x = int(std::lround(g.TimeX(range, t - offset)));
        p.drawLine(x, g.timeAxis.top(), x, g.timeAxis.top() + 3);
        // Each label is formatted and laid out once, when its tick comes into view.
        auto it = std::find_if(fTimeLabels.begin(), fTimeLabels.end(),
                               [t](const TTimeLabel &l) { return l.wallMs == t; });
        if (it == fTimeLabels.end()) {
            const QString text = QDateTime::fromMSecsSinceEpoch(t).toLocalTime().toString(
                QStringLiteral("HH:mm:ss"));
            QStaticText staticText(text);
            staticText.setTextFormat(Qt::PlainText);
            fTimeLabels.push_back(TTimeLabel{t, staticText, fm.horizontalAdvance(text), false});
            it = fTimeLabels.end() - 1;
        }
        it->used = true;
        const int lw = it->width + 4;
        // Centred under its tick, but never beyond the chart's right edge.
        const int lx = std::min(x - lw / 2, g.timeAxis.right() + kRight - lw);
        p.drawStaticText(QPointF(lx + 2, g.timeAxis.top() + 3), it->text);
    }
    // Labels that left the view are dropped.
    std::erase_if(fTimeLabels, [](const TTimeLabel &l) { return !l.used; });
    p.restore();
}

QByteArray HistoryCsv(const TLevelRecorder &rec, const THistoryRange &range)
{
    QByteArray out = LevelCsv::Header();
    const size_t first = rec.LowerBound(range.StartMs());
    const size_t end = rec.LowerBound(range.endMs + 1);
    if (first >= end)
        return out;
    out.reserve(out.size() + qsizetype(end - first) * 64);
    const int64_t origin = rec.At(first).monoMs;
    for (size_t i = first; i < end; ++i)
        LevelCsv::AppendLine(out, rec.At(i), origin);
    return out;
}
