// SPDX-License-Identifier: MIT
// The kept diagram picture: brought from state to state by redrawing only what changed, it
// must come out pixel for pixel as a picture painted whole for the last state.
#include "ui/diagram/DiagramPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Fills the ten fields the test compares report to report; both detection thresholds default to
// 1023, so the rows that do not move a threshold give only the live values and types.
TDiagramState State(int typeA, int typeB, int32_t levelA, int32_t levelB, bool rxA, bool rxB,
                    bool pttA, bool pttB, int32_t detA = 1023, int32_t detB = 1023)
{
    TDiagramState s;
    s.typeA = typeA;
    s.typeB = typeB;
    s.audioLvlA = levelA;
    s.audioLvlB = levelB;
    s.rxDetectedA = rxA;
    s.rxDetectedB = rxB;
    s.pttActiveA = pttA;
    s.pttActiveB = pttB;
    s.detLevelA = detA;
    s.detLevelB = detB;
    return s;
}

// Reports as an interface sends them, through every kind of detection section: levels rising,
// falling, past the top of the meter, at and below the bottom; receive and PTT switching on
// and off alone and together; thresholds moving; types changing under a report.
std::vector<TDiagramState> ReportSequence()
{
    // As a level this is far past the top of the meter, so the bar has to be clipped rather than
    // drawn from an overflowing height.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The row marked "the same again" repeats its predecessor field for field, so the test's check
    // that an unchanged report redraws nothing is reached at least once.
    std::vector<TDiagramState> seq = {
        State(0, 0, 0, 0, false, false, false, false),
        State(0, 0, 300, 20, false, false, false, false),
        State(0, 0, 300, 20, false, false, false, false), // the same again
        State(0, 0, 2500, 700, true, false, false, false),
        State(0, 0, 4096, 4096, true, true, false, false),
        State(0, 0, 8192, 100000, true, true, true, false),
        State(0, 0, kMax, 5, false, true, true, true),
        State(0, 0, 3, -7, false, false, false, true),
        State(0, 0, 1024, 1024, true, true, true, true, 256, 4),
        State(0, 0, 1000, 1100, true, true, true, true, 4, 1023),
        State(0, 1, 1000, 1100, true, true, false, false),
        State(1, 1, 0, 0, true, true, true, false),
        State(1, 1, 0, 0, false, true, false, true),
        State(1, 5, 0, 0, true, false, true, true),
        State(2, 2, 0, 0, true, true, false, false),
        State(2, 4, 0, 0, false, true, true, false),
        State(3, 2, 0, 0, false, false, false, false),
        State(-1, -1, 500, 500, true, true, true, true),
        State(-1, 0, 500, 600, false, true, false, true),
        State(0, 2, 4000, 600, true, false, true, false),
    };
    // A long stretch of arbitrary reports, from a fixed seed, so that no pairing of one state
    // with the next is left out by the choice above.
    uint32_t seed = 12345;
    // A linear congruential step: the unsigned arithmetic wraps modulo 2^32. The lowest 8 bits are
    // shifted away before the modulo because they repeat with short periods. The result lies in
    // [0, range), and next(2) is used directly as a bool.
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    // The levels sit on both sides of the meter's edges: 4 and 5 around the cut-off below which
    // the bar has no height, 4096 and 4097 around the top, and 30000 beyond it.
    const int32_t levels[] = {0, 4, 5, 100, 999, 1000, 2047, 4096, 4097, 30000};
    // 0 appears three times, so the level-sense type that shows the meters is drawn 3 times in 7;
    // -1 is no selection.
    const int types[] = {0, 0, 0, 1, 2, 5, -1};
    int typeA = 0;
    int typeB = 0;
    // 60 reports follow the fixed rows. The types change only when next(10) is 0, about one report
    // in ten, so levels and flags vary over runs of one type pair.
    for (int i = 0; i < 60; ++i) {
        if (next(10) == 0) {
            typeA = types[next(7)];
            typeB = types[next(7)];
        }
        seq.push_back(State(typeA, typeB, levels[next(10)], levels[next(10)], next(2), next(2),
                            next(3) == 0, next(3) == 0, levels[next(10)], levels[next(10)]));
    }
    return seq;
}

// One combination of scale s, client width and height, and device pixel ratio; name becomes the
// test's suffix.
struct FrameCase
{
    const char *name;
    double s;
    int width;
    int height;
    qreal ratio;
};

class DiagramFrameUpdate : public testing::TestWithParam<FrameCase>
{};

// A single TDiagramFrame is fed every report in order. After each report, its kept image must
// match RenderDiagram's whole paint of that same state, so any part that is left unredrawn shows
// up at the first report that exposes it.
TEST_P(DiagramFrameUpdate, EqualsAWholePaintAfterEveryReport)
{
    const FrameCase &c = GetParam();
    const TDiagramGeometry g(c.s, c.width);
    const QColor face(240, 240, 240);
    // All but the last column and row, which the painted picture leaves to the button face:
    // 960x699 gives (0,0) to (958,697).
    const QRect client(0, 0, c.width - 1, c.height - 1);
    TDiagramFrame frame;
    const std::vector<TDiagramState> seq = ReportSequence();
    for (std::size_t i = 0; i < seq.size(); ++i) {
        // TChange tells whether the whole picture was repainted, and otherwise the region that was
        // redrawn.
        const TDiagramFrame::TChange change = frame.Update(g, c.height, seq[i], face, c.ratio);
        // Geometry, height, background and ratio never change here, so only the first Update, on
        // an empty frame, may paint whole.
        EXPECT_EQ(change.whole, i == 0) << "report " << i;
        const QImage whole = RenderDiagram(g, c.height, seq[i], face, c.ratio);
        // This is an ASSERT because the pixel loop below indexes both images with the same
        // coordinates.
        ASSERT_EQ(frame.Image().size(), whole.size());
        if (frame.Image() != whole) {
            // Where the pictures differ tells which part of the diagram was not redrawn.
            QRect differ;
            // pixel() addresses device pixels, so at ratio 2 the reported bounds are twice the
            // logical ones.
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    if (frame.Image().pixel(x, y) != whole.pixel(x, y))
                        differ |= QRect(x, y, 1, 1);
            ADD_FAILURE() << "report " << i << ": pictures differ in device pixels (" << differ.x()
                          << "," << differ.y() << " " << differ.width() << "x" << differ.height()
                          << ")";
            // Every later report starts from the wrong picture, so the failures after this one
            // would only repeat it.
            return;
        }
        // Report 0 painted whole, so its area says nothing.
        if (i > 0) {
            // Only what a report can change is redrawn, within the picture.
            EXPECT_TRUE(change.area.isEmpty() || client.contains(change.area.boundingRect()))
                << "report " << i;
            // Compares every field that State sets; when none changed, the frame must not redraw
            // anything.
            const bool same = seq[i].typeA == seq[i - 1].typeA &&
                              seq[i].typeB == seq[i - 1].typeB &&
                              seq[i].audioLvlA == seq[i - 1].audioLvlA &&
                              seq[i].audioLvlB == seq[i - 1].audioLvlB &&
                              seq[i].rxDetectedA == seq[i - 1].rxDetectedA &&
                              seq[i].rxDetectedB == seq[i - 1].rxDetectedB &&
                              seq[i].pttActiveA == seq[i - 1].pttActiveA &&
                              seq[i].pttActiveB == seq[i - 1].pttActiveB &&
                              seq[i].detLevelA == seq[i - 1].detLevelA &&
                              seq[i].detLevelB == seq[i - 1].detLevelB;
            if (same) {
                EXPECT_TRUE(change.area.isEmpty()) << "report " << i << " changed nothing";
            }
        }
    }
}

// Two scales, each at ratios 1 and 2, plus a non-integer ratio at scale 1. 960x699 and 970x1033
// are the client sizes the layout gives for scales 1.0 and 1.5.
INSTANTIATE_TEST_SUITE_P(ScalesAndPixelRatios, DiagramFrameUpdate,
                         testing::Values(FrameCase{"s1_0", 1.0, 960, 699, 1.0},
                                         FrameCase{"s1_5", 1.5, 970, 1033, 1.0},
                                         FrameCase{"s1_0_ratio2", 1.0, 960, 699, 2.0},
                                         FrameCase{"s1_5_ratio2", 1.5, 970, 1033, 2.0},
                                         FrameCase{"s1_0_ratio1_5", 1.0, 960, 699, 1.5}),
                         [](const testing::TestParamInfo<FrameCase> &info) {
                             // The name becomes part of the test name, so it holds only letters,
                             // digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(DiagramFrame, ALevelChangeRedrawsTheBarAndNoMore)
{
    const TDiagramGeometry g(1.0, 960);
    const QColor face(240, 240, 240);
    TDiagramFrame frame;
    // The first Update paints whole and sets the old state; only the second and third changes are
    // checked.
    frame.Update(g, 699, State(0, 0, 300, 300, true, true, false, false), face, 1.0);
    const TDiagramFrame::TChange change =
        frame.Update(g, 699, State(0, 0, 2000, 300, true, true, false, false), face, 1.0);
    // The bar of Radio A's meter, with the reach of its outline: the meter's column, the
    // threshold slider beside it left alone.
    const TMeter meter = g.MeterA(g.MeterHeight(2000), g.MeterHeight(1023));
    // The frame's y1 is its bottom and y2 its top, so (x1, y2) is the top-left corner. At 96 dpi
    // the frame (435,365)-(450,220) gives a column from (431,216) to (454,369).
    const QRect column =
        QRect(QPoint(meter.frame.x1, meter.frame.y2), QPoint(meter.frame.x2, meter.frame.y1))
            .adjusted(-4, -4, 4, 4);
    EXPECT_FALSE(change.area.isEmpty());
    EXPECT_TRUE(column.contains(change.area.boundingRect()))
        << change.area.boundingRect().x() << "," << change.area.boundingRect().y() << " "
        << change.area.boundingRect().width() << "x" << change.area.boundingRect().height();
    // This is tbDetLevelA's placed rectangle at 96 dpi with both types 0.
    EXPECT_FALSE(change.area.intersects(QRect(470, 246, 20, 126))) << "threshold slider";
    // The bar is one colour over all its pixels: of its column, only the rows between its old
    // and new top change (with its 2-pixel edge), whether it grows or falls.
    const int moved = g.MeterHeight(2000) - g.MeterHeight(300);
    EXPECT_LE(change.area.boundingRect().height(), moved + 2);
    // Going back to 300 has to redraw the same band, so shrinking is checked as well as growing.
    const TDiagramFrame::TChange fall =
        frame.Update(g, 699, State(0, 0, 300, 300, true, true, false, false), face, 1.0);
    EXPECT_FALSE(fall.area.isEmpty());
    EXPECT_LE(fall.area.boundingRect().height(), moved + 2);
}

TEST(DiagramFrame, ANewSizeScaleBackgroundOrRatioPaintsItAllAnew)
{
    const TDiagramState state = State(0, 2, 900, 40, true, false, true, false);
    const QColor face(240, 240, 240);
    // Each row differs from the first paint's inputs (1.0, 960, 699, face, 1.0) in exactly one of
    // them.
    const struct
    {
        const char *what;
        double s;
        int width, height;
        QColor background;
        qreal ratio;
    } rows[] = {
        {"scale", 1.5, 960, 699, face, 1.0},       {"width", 1.0, 970, 699, face, 1.0},
        {"height", 1.0, 960, 700, face, 1.0},      {"background", 1.0, 960, 699, Qt::white, 1.0},
        {"pixel ratio", 1.0, 960, 699, face, 2.0},
    };
    for (const auto &row : rows) {
        // Each row gets a fresh frame, so every row starts from the same first paint.
        TDiagramFrame frame;
        frame.Update(TDiagramGeometry(1.0, 960), 699, state, face, 1.0);
        const TDiagramGeometry g(row.s, row.width);
        const TDiagramFrame::TChange change =
            frame.Update(g, row.height, state, row.background, row.ratio);
        EXPECT_TRUE(change.whole) << row.what;
        EXPECT_TRUE(frame.Image() == RenderDiagram(g, row.height, state, row.background, row.ratio))
            << row.what;
    }
}

// A picture whose every device pixel differs from its neighbours, at a pixel ratio.
QImage Patterned(QSize logical, qreal ratio, QImage::Format format = QImage::Format_RGB32)
{
    // The device size is the logical size times the ratio: {60, 40} at 2.0 gives 120x80.
    QImage image((QSizeF(logical) * ratio).toSize(), format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x * 7 + y * 13) & 0xff));
    // The ratio is set after filling, so the loop above wrote every device pixel.
    image.setDevicePixelRatio(ratio);
    return image;
}

// CopyPixels is compared with QPainter::drawImage under Source composition, where the drawn pixels
// replace the target's instead of blending with them.
TEST(CopyPixels, CopiesAsAPainterWouldDrawTheImage)
{
    // Parts inside both images, and parts cut by either image's edges.
    const struct
    {
        // source is in the picture's logical coordinates, at is the target's logical point.
        const char *what;
        QRect source;
        QPoint at;
    } rows[] = {
        {"inside", {10, 10, 20, 15}, {30, 5}},
        {"onto its own place", {3, 4, 50, 30}, {3, 4}},
        {"past the target's top left", {10, 10, 20, 15}, {-5, -3}},
        {"past the target's bottom right", {0, 0, 30, 30}, {60, 30}},
        {"past the picture's bottom right", {50, 30, 20, 20}, {0, 0}},
        {"wholly outside the target", {0, 0, 10, 10}, {80, 80}},
    };
    // Only whole ratios are tried, because CopyPixels refuses 1.5.
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage picture = Patterned({60, 40}, ratio);
        for (const auto &row : rows) {
            // Mirroring makes the target's pixels differ from the picture's at the same place, so
            // uncopied and wrongly copied pixels both show. The ratio is set on the mirrored image
            // so both targets carry it.
            QImage copied(Patterned({70, 50}, ratio).mirrored());
            copied.setDevicePixelRatio(ratio);
            // An independent copy, painted by QPainter as the reference.
            QImage painted = copied.copy();
            ASSERT_TRUE(CopyPixels(copied, row.at, picture, row.source)) << row.what;
            QPainter painter(&painted);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // The source rectangle in device pixels is clipped to the picture. The drawing point
            // moves by however far clipping shifted the top-left, converted back to logical units.
            // For example, {50,30,20,20} at ratio 2 gives (100,60,40,40), which is clipped to
            // (100,60,20,20) with no shift, so it is drawn at (0,0). The painter itself clips at
            // the target's edges.
            const QRectF device(QPointF(row.source.topLeft()) * ratio,
                                QSizeF(row.source.size()) * ratio);
            const QRectF inPicture = device & QRectF(picture.rect());
            painter.drawImage(QPointF(row.at) + (inPicture.topLeft() - device.topLeft()) / ratio,
                              picture, inPicture);
            painter.end();
            // Comparing whole images also checks that pixels outside the copied part stay
            // untouched.
            EXPECT_TRUE(copied == painted) << row.what << " at ratio " << ratio;
        }
    }
}

// For each unsupported pair, CopyPixels must return false and leave the target unchanged.
TEST(CopyPixels, LeavesImagesItCannotCopyBetweenAlone)
{
    const struct
    {
        const char *what;
        QImage picture;
        QImage target;
    } rows[] = {
        {"formats differ", Patterned({20, 20}, 1.0, QImage::Format_ARGB32_Premultiplied),
         Patterned({20, 20}, 1.0)},
        {"ratios differ", Patterned({20, 20}, 2.0), Patterned({20, 20}, 1.0)},
        {"a ratio that is not whole", Patterned({20, 20}, 1.5), Patterned({20, 20}, 1.5)},
    };
    for (const auto &row : rows) {
        // The target is mirrored so it differs from the picture; its ratio is taken over from the
        // row.
        QImage target = row.target.mirrored();
        target.setDevicePixelRatio(row.target.devicePixelRatio());
        const QImage before = target.copy();
        EXPECT_FALSE(CopyPixels(target, {0, 0}, row.picture, {0, 0, 10, 10})) << row.what;
        EXPECT_TRUE(target == before) << row.what;
    }
}

} // namespace
