// SPDX-License-Identifier: MIT
// The level history: the main window records what each handled status report set, the View
// menu opens the history window without blocking, the window draws only while shown, pauses,
// scrolls back and exports the shown span; and the strip charts' pixels for a recorded
// sequence at 96 and 144 dpi (threshold line, detection shading, PTT lane).
#include "ui/history/HistoryWindow.h"
#include "core/LevelCsv.h"
#include "core/SettingsTable.h"
#include "support/RecordingSeam.h"
#include "support/TestEnv.h"
#include "support/WindowTimers.h"
#include "ui/TandorMain.h"
#include "ui/history/HistoryChart.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr int64_t kT0 = 100000;
constexpr int64_t kWall0 = 1797170709000; // 2026-12-13T14:05:09.000Z

// Ten seconds at the normal rate. Radio A: level 50, then 2000 with reception from 3 s to 6 s;
// threshold 300; PTT from 1 s to 2 s. Radio B: level 30, threshold 700, PTT from 4 s to 7 s.
void RecordSequence(TLevelRecorder &rec)
{
    for (int64_t t = 0; t < 10000; t += 100) {
        TLevelReport r;
        const bool receiving = t >= 3000 && t < 6000;
        r.levelA = receiving ? 2000 : 50;
        r.rxA = receiving;
        r.pttA = t >= 1000 && t < 2000;
        r.levelB = 30;
        r.pttB = t >= 4000 && t < 7000;
        r.detLevelA = 300;
        r.detLevelB = 700;
        rec.Record(kT0 + t, kWall0 + t, r);
    }
}

class HistoryChartPixels : public ::testing::TestWithParam<double>
{};

TEST_P(HistoryChartPixels, ThresholdShadingAndPttLaneStandWhereTheSequenceSays)
{
    const double dpr = GetParam(); // 1.0: a 96-dpi screen; 1.5: 144 dpi
    TLevelRecorder rec(1024);
    RecordSequence(rec);
    const THistoryRange range{kT0 + 10000, 10000};
    const int w = 700;
    const int h = 420;
    QImage image(int(w * dpr), int(h * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    const THistoryGeometry g = LayoutHistoryChart(w, h);
    {
        QPainter p(&image);
        THistoryPainter painter;
        painter.Paint(p, g, rec, range);
    }
    // The colour at a logical point (the middle of the logical pixel at x, y + dy).
    const auto at = [&](int64_t t, double y) {
        const double x = g.TimeX(range, kT0 + t) + 0.5;
        return image.pixelColor(int(x * dpr), int(y * dpr));
    };
    const auto lane = [&](int r) {
        return g.strip[r].ptt.top() + g.strip[r].ptt.height() / 2.0;
    };
    const struct
    {
        const char *what;
        int64_t t; // ms into the sequence
        double y;
        QColor colour;
    } rows[] = {
        {"A threshold line before reception", 1500, g.LevelY(0, 300) + 0.5,
         HistoryColors::Threshold},
        {"A threshold line during reception", 4500, g.LevelY(0, 300) + 0.5,
         HistoryColors::Threshold},
        {"A level trace at 2000", 4500, double(g.LevelY(0, 2000)), HistoryColors::Level},
        {"A level trace at 50", 8500, double(g.LevelY(0, 50)), HistoryColors::Level},
        {"A shaded while receiving", 4500, g.LevelY(0, 20) + 0.5, HistoryColors::RxShade},
        {"A not shaded before", 2500, g.LevelY(0, 20) + 0.5, HistoryColors::Background},
        {"A not shaded after", 6500, g.LevelY(0, 20) + 0.5, HistoryColors::Background},
        {"A PTT lane on", 1500, lane(0), HistoryColors::Ptt},
        {"A PTT lane off", 4500, lane(0), HistoryColors::PttLane},
        {"B threshold line", 500, g.LevelY(1, 700) + 0.5, HistoryColors::Threshold},
        {"B level trace", 500, double(g.LevelY(1, 30)), HistoryColors::Level},
        {"B never shaded", 4500, g.LevelY(1, 20) + 0.5, HistoryColors::Background},
        {"B PTT lane on", 5500, lane(1), HistoryColors::Ptt},
        {"B PTT lane off before", 3500, lane(1), HistoryColors::PttLane},
        {"B PTT lane off after", 7500, lane(1), HistoryColors::PttLane},
    };
    for (const auto &row : rows)
        EXPECT_EQ(at(row.t, row.y).name(), row.colour.name()) << row.what;
    // Nothing after the last report's hold: the trace ends there.
    EXPECT_EQ(at(9950, g.LevelY(0, 50)).name(), HistoryColors::Level.name());
}

INSTANTIATE_TEST_SUITE_P(Dpi, HistoryChartPixels, ::testing::Values(1.0, 1.5));

class LevelHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TMerrowMainForm>(seam = new TRecordingSeam);
        StopWindowTimers(*form);
        form->SetClock([this] { return now; });
    }

    TRecordingSeam *seam = nullptr; // owned by the form
    std::unique_ptr<TMerrowMainForm> form;
    std::chrono::milliseconds now{kT0};
};

TEST_F(LevelHistory, RecordsWhatTheHandledReportSetAndNothingElse)
{
    form->SettingsData[Param::DetLevelA].value = 412;
    form->SettingsData[Param::DetLevelB].value = 77;
    TLevelRecorder &rec = form->LevelHistory();
    const struct
    {
        const char *line;
        bool handled;
        int32_t detLevelA; // the threshold in force when the report came
    } lines[] = {
        {"2,512,0,1,0,0,1\r", true, 412},   {"2, 7, 4096, 0, 1, 1, 0\r", true, 412},
        {"2,512,0,1,0,0\r", false, 412},    // six fields: not a status report
        {"2,512,0,1,0,0,1,\r", false, 412}, // eight
        {"3,7,300\r", false, 300},          // the unit's DetLevelA: the next report has it
        {"2,abc,x,01,1,,1\r", true, 300},   // what does not read counts as 0 or off
    };
    uint64_t expected = 0;
    for (const auto &l : lines) {
        SCOPED_TRACE(l.line);
        now += 100ms;
        form->ReceiveBytes(QByteArray(l.line));
        expected += l.handled;
        ASSERT_EQ(rec.ReportCount(), expected);
        if (!l.handled)
            continue;
        // The sample holds the window's fields as the diagram shows them.
        const TLevelSample &s = rec.Latest();
        EXPECT_EQ(s.levelA, form->fAudioLvlA);
        EXPECT_EQ(s.levelB, form->fAudioLvlB);
        EXPECT_EQ(s.RxA(), form->fRXdetectedA);
        EXPECT_EQ(s.RxB(), form->fRXdetectedB);
        EXPECT_EQ(s.PttA(), form->fPTTActiveA);
        EXPECT_EQ(s.PttB(), form->fPTTActiveB);
        EXPECT_EQ(s.detLevelA, l.detLevelA);
        EXPECT_EQ(s.detLevelB, 77);
        EXPECT_EQ(s.monoMs, now.count());
    }
    EXPECT_EQ(rec.Latest().levelA, 0);
    EXPECT_TRUE(rec.Latest().RxB());
    EXPECT_FALSE(rec.Latest().RxA());
}

TEST_F(LevelHistory, OpensFromTheViewMenuNotModalAndDrawsOnlyWhileShown)
{
    form->show();
    form->mnLevelHistory->trigger();
    THistoryWindow *w = form->HistoryWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w->tmRefresh->isActive());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // Reports while shown are drawn at the next refresh.
    int paints = w->Chart->Paints();
    now += 100ms;
    form->ReceiveBytes("2,900,30,1,0,0,0\r");
    w->Refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Chart->Paints() > paints; }, 2000));

    // Closed: no timer, no paint, while the recording goes on.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->tmRefresh->isActive());
    paints = w->Chart->Paints();
    for (int i = 0; i < 20; ++i) {
        now += 100ms;
        form->ReceiveBytes("2,100,30,0,0,0,0\r");
    }
    QTest::qWait(250); // what must not happen has no condition to wait for
    EXPECT_EQ(w->Chart->Paints(), paints);
    EXPECT_EQ(form->LevelHistory().ReportCount(), 21u);

    // Opened again: the same window.
    form->mnLevelHistory->trigger();
    EXPECT_EQ(form->HistoryWindow(), w);
    EXPECT_TRUE(w->tmRefresh->isActive());
}

TEST_F(LevelHistory, AtALongSpanANewReportRepaintsOnlyTheCurrentValuesAndTheRightEnd)
{
    form->mnLevelHistoryClick();
    THistoryWindow *w = form->HistoryWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const int paints = w->Chart->Paints();
    w->SetSpan(30 * 60 * 1000); // 2.5 s a pixel
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Chart->Paints() > paints; }, 2000));
    struct TRegions : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
        QRegion painted;
    } regions;
    w->Chart->installEventFilter(&regions);

    now += 100ms;
    form->ReceiveBytes("2,900,30,1,0,0,0\r");
    w->Refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !regions.painted.isEmpty(); }, 2000));
    const THistoryGeometry g = LayoutHistoryChart(w->Chart->width(), w->Chart->height());
    // The titles and a few columns at the right: far less than the chart.
    EXPECT_TRUE(regions.painted.contains(g.strip[0].title));
    EXPECT_TRUE(
        regions.painted.contains(QPoint(g.strip[1].plot.right(), g.strip[1].plot.center().y())));
    EXPECT_FALSE(regions.painted.contains(g.strip[0].plot.center()));
    // A whole pixel's worth of time later the picture moves: all of it.
    regions.painted = QRegion();
    now += 3s;
    w->Refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !regions.painted.isEmpty(); }, 2000));
    EXPECT_TRUE(regions.painted.contains(g.strip[0].plot.center()));
}

TEST_F(LevelHistory, FollowingAFloodOfReportsShowsWhatAWholeDrawingShows)
{
    // The chart repaints only what each refresh changed (the strips when the picture moves,
    // else the titles and the columns that later reports changed); what the window shows
    // must be what drawing it whole shows.
    // Reports 23 ms apart (some thinned together), refreshes at an uneven pace, so that the
    // picture moves by uneven numbers of pixels and reports land on both sides of its end.
    form->mnLevelHistoryClick();
    THistoryWindow *w = form->HistoryWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->SetSpan(10000);
    const auto shown = [&] {
        QImage all = w->screen()->grabWindow(w->winId()).toImage();
        const qreal dpr = all.devicePixelRatio();
        const QRect chart(w->Chart->mapTo(w, QPoint(0, 0)), w->Chart->size());
        return all.copy(QRect((chart.topLeft() * dpr), chart.size() * dpr));
    };
    for (int i = 0; i < 700; ++i) {
        now += 23ms;
        // Level A climbs and falls, B in steps; reception and PTT switch now and then.
        const int a = 20 + (i * 97) % 3000;
        const int b = 10 + (i / 40) * 150;
        form->ReceiveBytes(QStringLiteral("2,%1,%2,%3,%4,%5,%6\r")
                               .arg(a)
                               .arg(b)
                               .arg(int(i / 60 % 2))
                               .arg(int(i / 90 % 2))
                               .arg(int(i / 70 % 2))
                               .arg(int(i / 110 % 2))
                               .toLatin1());
        if (i % (7 + i % 5) == 0) {
            const int paints = w->Chart->Paints();
            w->Refresh();
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->Chart->Paints() > paints; }, 2000));
        }
    }
    w->Refresh();
    QCoreApplication::processEvents();
    const QImage followed = shown();
    w->Chart->repaint(); // all of it, from the history
    const QImage whole = shown();
    ASSERT_EQ(followed.size(), whole.size());
    // Each picture folds the samples into columns from its own end, so where a sample's edge
    // falls on a column's edge it may stand a pixel to one side or the other; nothing else may
    // differ: a pixel of the followed picture is the whole picture's, or its neighbour's.
    int differ = 0;
    int offByMore = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb c = followed.pixel(x, y);
            if (c == whole.pixel(x, y))
                continue;
            ++differ;
            const bool beside = (x > 0 && c == whole.pixel(x - 1, y)) ||
                                (x + 1 < whole.width() && c == whole.pixel(x + 1, y));
            offByMore += !beside;
        }
    }
    EXPECT_EQ(offByMore, 0);
    EXPECT_LT(differ, whole.width() * whole.height() / 500) << "more than edges differ";
}

TEST_F(LevelHistory, PausesScrollsBackAndExportsTheShownSpan)
{
    // A minute of reports; level A counts the tenths of a second.
    for (int i = 0; i < 600; ++i) {
        now += 100ms;
        form->ReceiveBytes(QStringLiteral("2,%1,5,0,0,0,0\r").arg(i).toLatin1());
    }
    form->mnLevelHistory->trigger();
    THistoryWindow *w = form->HistoryWindow();
    ASSERT_NE(w, nullptr);
    w->SetSpan(10000);
    EXPECT_EQ(w->Range().endMs, now.count()); // following the clock
    EXPECT_EQ(w->sbScroll->value(), w->sbScroll->maximum());

    w->btPause->click();
    EXPECT_TRUE(w->Paused());
    const int64_t pausedAt = now.count();
    now += 5s;
    w->Refresh();
    EXPECT_EQ(w->Range().endMs, pausedAt); // paused: the picture stays

    // Back by the scroll bar: to the span that ends 30 s into the minute.
    w->ScrollTo(kT0 + 30000);
    EXPECT_TRUE(w->Paused());
    EXPECT_LT(w->sbScroll->value(), w->sbScroll->maximum());
    const QString path = TestHome() + QStringLiteral("/shown.csv");
    seam->saveResults.push_back(path);
    w->btExport->click();
    ASSERT_EQ(seam->saveDialogs.size(), 1u);
    EXPECT_EQ(seam->saveDialogs[0].defaultSuffix, QStringLiteral("csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0] + '\n', LevelCsv::Header());
    // The reports from 20 s to 30 s into the minute: level A 199 (at 20.0 s) to 299.
    EXPECT_EQ(lines.size(), 1 + 101 + 1); // header, lines, after the last LF
    EXPECT_TRUE(lines[1].contains(",0.000,199,5,0,0,0,0,"));
    EXPECT_TRUE(lines[101].contains(",10.000,299,5,0,0,0,0,"));
    EXPECT_TRUE(w->Paused()); // the export leaves the pause as it was

    // Moving the scroll bar to its end follows the clock again.
    w->sbScroll->setValue(w->sbScroll->maximum());
    EXPECT_FALSE(w->Paused());
    EXPECT_EQ(w->Range().endMs, now.count());
}

} // namespace
