// SPDX-License-Identifier: MIT
#include "ui/diagram/DiagramPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

using namespace DiagramColors;

const QString kReceivedAfOut = QStringLiteral("Received AF out");
const QString kAfModulationInput = QStringLiteral("AF modulation input");
const QString kSquelchDetect = QStringLiteral("Squelch detect");
const QString kPei = QStringLiteral("PEI");
const QString kPtt = QStringLiteral("PTT");

// The pixels a rectangle given by two corners covers: from its left/top corner up to, not
// including, its right/bottom corner, as the interface's own tool draws rectangles.
QRect Covered(const TBox &box)
{
    const int left = std::min(box.x1, box.x2);
    const int right = std::max(box.x1, box.x2);
    const int top = std::min(box.y1, box.y2);
    const int bottom = std::max(box.y1, box.y2);
    return QRect(left, top, right - left, bottom - top);
}

// The four strips a rectangle's outline colours with a pen penWidth pixels wide, centred on
// the edge pixels of the covered rectangle q: top, bottom, left, right.
std::array<QRect, 4> OutlineStrips(const QRect &q, int penWidth)
{
    const int lo = penWidth / 2;
    const int across = penWidth;
    return {
        QRect(q.left() - lo, q.top() - lo, q.width() + across - 1, across),
        QRect(q.left() - lo, q.bottom() - lo, q.width() + across - 1, across),
        QRect(q.left() - lo, q.top() - lo, across, q.height() + across - 1),
        QRect(q.right() - lo, q.top() - lo, across, q.height() + across - 1),
    };
}

// The diagram's font at a size and weight. The 8-point regular font every drawing starts with
// is made once and never destroyed: a font that has been drawn with holds on to Qt's font
// engines, which go with the application.
QFont DiagramFont(int points, bool bold)
{
    static const QFont *const base = [] {
        auto *f = new QFont;
        f->setFamily(QString::fromLatin1(kDiagramFontFamily));
        f->setPointSize(8);
        return f;
    }();
    QFont font = *base;
    if (points != font.pointSize())
        font.setPointSize(points);
    if (bold)
        font.setBold(true);
    return font;
}

// A drawing surface with the state the diagram is described in: a current pen (colour and
// width), a fill colour for shapes and behind text, a text colour and a font. Shapes are drawn
// without anti-aliasing, lines with round ends, as crisp as the interface's own tool draws
// them. A wide pen is centred on the path: 3 px cover the pixel on the path and one either
// side, 2 px the pixel on the path and the one before it.
//
// Rectangles and rounded rectangles are composed of filled rectangles (and four small arcs):
// the general path stroker and filler would spend most of a frame on the three tall blocks.
class TCanvas
{
public:
    // With record set, every drawing operation is appended to it with the pixels it may
    // touch; with draw false nothing is drawn, and no painter is opened on the image (it still
    // measures the texts). Texts are measured through measures when given.
    explicit TCanvas(QImage &image, TDrawOps *record = nullptr, bool draw = true,
                     TTextMeasures *measures = nullptr)
        : fDevice(image), fRecord(record), fDraw(draw), fMeasures(measures)
    {
        if (fDraw) {
            fOwnPainter.emplace(&image);
            fPainter = &*fOwnPainter;
            Start();
        }
    }
    // Draws through painter, which is open on image and stays open afterwards; it starts from
    // the state a newly opened painter has, as above.
    TCanvas(QImage &image, QPainter &painter, TTextMeasures *measures)
        : fDevice(image), fPainter(&painter), fRecord(nullptr), fDraw(true), fMeasures(measures)
    {
        fPainter->save();
        Start();
    }
    ~TCanvas()
    {
        if (fPainter && !fOwnPainter)
            fPainter->restore(); // the caller's painter gets its state back
    }
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    // Only a canvas that draws has a painter; it draws with the canvas's pen and font.
    QPainter &Painter()
    {
        UsePen();
        UseFont();
        return *fPainter;
    }

    // The pen, fill and font reach the painter only when an operation that uses them is drawn:
    // a status report's redraw goes through the whole live layer for the few operations that
    // reach its changed rectangle, and setting the painter's state for every operation cost
    // more than the drawing. Rectangles and the boxes behind texts are filled with their
    // colours directly and need no state at all.
    void SetPen(const QColor &color, int width)
    {
        fPenColor = color;
        fPenWidth = width;
        fPenApplied = false;
    }
    void SetPenColor(const QColor &color) { SetPen(color, fPenWidth); }
    void SetFill(const QColor &color) { fFill = color; }
    void SetTextColor(const QColor &color) { fTextColor = color; }
    // The font is kept as its size and weight: a recording sets them for every text and
    // measures texts by them, and a font of its own would be copied on every change.
    void SetFontSize(int points)
    {
        fPoints = points;
        fFontApplied = false;
    }
    void SetBold(bool bold)
    {
        fBold = bold;
        fFontApplied = false;
    }

    // Only the pixels in area are drawn, and of the operations only those whose recorded
    // reach (from a recording of the same drawing) meets it. A rectangle, not a region: Qt's
    // raster engine fills a rectangle clipped to a rectangle directly, but one clipped to a
    // region row by row over its whole height.
    void Clip(const QRect &area, const TDrawOps *recorded)
    {
        if (fPainter)
            fPainter->setClipRect(area);
        fOnly.clear();
        if (!recorded)
            return;
        fOnly.reserve(recorded->size());
        for (const TDrawOp &op : *recorded)
            fOnly.push_back(area.intersects(op.reach));
        fOnlyGiven = true;
    }

    void Line(int x1, int y1, int x2, int y2)
    {
        if (fRecord)
            Record(
                TDrawOp::Line, {x1, y1, x2, y2},
                Spanned(x1, y1, x2, y2).adjusted(-PenReach(), -PenReach(), PenReach(), PenReach()));
        if (Next()) {
            UsePen();
            fPainter->drawLine(x1, y1, x2, y2);
        }
    }
    void Line(const TSegment &segment)
    {
        Line(segment.from.x(), segment.from.y(), segment.to.x(), segment.to.y());
    }

    void Amplifier(int x, int y, int size)
    {
        if (fRecord) {
            const int r = PenReach();
            Record(TDrawOp::Amplifier, {x, y, size},
                   Spanned(x - size, y - size, x + size, y + size).adjusted(-r, -r, r, r));
        }
        if (Next()) {
            UsePen();
            DrawAmplifier(*fPainter, x, y, size);
        }
    }

    // Two strokes from the tip back to (tip x + back, tip y - spread) and (.., tip y + spread):
    // a negative back points the arrow to the right.
    void Arrowhead(int tipX, int tipY, int back, int spread)
    {
        Line(tipX, tipY, tipX + back, tipY - spread);
        Line(tipX, tipY, tipX + back, tipY + spread);
    }

    // A rectangle filled with the fill colour, outlined with the pen on its edge pixels.
    void Rectangle(const TBox &box)
    {
        const QRect q = Covered(box);
        if (q.isEmpty())
            return;
        if (fRecord)
            Record(TDrawOp::Rectangle, {box.x1, box.y1, box.x2, box.y2}, OutlineReach(q));
        if (!Next())
            return;
        fPainter->fillRect(q, fFill);
        for (const QRect &strip : OutlineStrips(q, fPenWidth))
            fPainter->fillRect(strip, fPenColor);
    }

    // The same with corners that are quarters of a circle corner pixels across.
    void RoundRect(const TBox &box, int corner)
    {
        const QRect q = Covered(box);
        const int r = corner / 2;
        if (q.width() <= 2 * r || q.height() <= 2 * r) {
            Rectangle(box);
            return;
        }
        if (fRecord)
            Record(TDrawOp::RoundRect, {box.x1, box.y1, box.x2, box.y2, corner}, OutlineReach(q));
        if (!Next())
            return;
        const int lo = fPenWidth / 2;
        const int across = fPenWidth;
        fPainter->fillRect(QRect(q.left(), q.top() + r, q.width(), q.height() - 2 * r), fFill);
        fPainter->fillRect(QRect(q.left() + r, q.top(), q.width() - 2 * r, q.height()), fFill);
        const QRectF corners[] = {
            {qreal(q.left()), qreal(q.top()), qreal(corner), qreal(corner)},
            {qreal(q.right() - corner), qreal(q.top()), qreal(corner), qreal(corner)},
            {qreal(q.left()), qreal(q.bottom() - corner), qreal(corner), qreal(corner)},
            {qreal(q.right() - corner), qreal(q.bottom() - corner), qreal(corner), qreal(corner)},
        };
        fPainter->setPen(Qt::NoPen);
        fPainter->setBrush(fFill);
        for (const QRectF &c : corners)
            fPainter->drawEllipse(c);
        fPainter->fillRect(QRect(q.left() + r, q.top() - lo, q.width() - 2 * r, across), fPenColor);
        fPainter->fillRect(QRect(q.left() + r, q.bottom() - lo, q.width() - 2 * r, across),
                           fPenColor);
        fPainter->fillRect(QRect(q.left() - lo, q.top() + r, across, q.height() - 2 * r),
                           fPenColor);
        fPainter->fillRect(QRect(q.right() - lo, q.top() + r, across, q.height() - 2 * r),
                           fPenColor);
        // Square ends reach into the straight edges, so no pixel is left open where they meet.
        fPainter->setPen(QPen(fPenColor, fPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        fPainter->setBrush(Qt::NoBrush);
        constexpr int kQuarter = 90 * 16; // Qt measures arcs in 1/16 degree
        fPainter->drawArc(corners[0], 2 * kQuarter, -kQuarter);
        fPainter->drawArc(corners[1], 0, kQuarter);
        fPainter->drawArc(corners[2], 2 * kQuarter, kQuarter);
        fPainter->drawArc(corners[3], 3 * kQuarter, kQuarter);
        fPenApplied = false;
    }

    int TextWidth(const QString &text) { return Measure(text).width; }
    int TextHeight() { return Measure(QString()).height; }

    // Text with its top-left corner at (x, y) on an opaque box of the fill colour; width is
    // the text's width, measured once by the caller.
    void TextOut(int x, int y, const QString &text, int width)
    {
        const TTextMeasures::TMeasure &metrics = Measure(text);
        if (fRecord) {
            // The box behind the text, and the ink, which may stand out of the box (a bold
            // glyph's overhang), with a margin for the smoothing of the glyphs' edges.
            const QRect box(x, y, width, metrics.height);
            const QRect ink = metrics.ink.translated(x, y + metrics.ascent);
            Record(TDrawOp::Text, {x, y, width}, box.united(ink).adjusted(-2, -2, 2, 2), text);
        }
        if (!Next())
            return;
        fPainter->fillRect(QRect(x, y, width, metrics.height), fFill);
        UseFont();
        fPainter->setPen(fTextColor);
        fPenApplied = false;
        fPainter->drawText(x, y + metrics.ascent, text);
    }
    void TextCentredOnY(int left, int y, const QString &text)
    {
        TextOut(left, y - Half(TextHeight()), text, TextWidth(text));
    }
    void TextRightAlignedCentredOnY(int right, int y, const QString &text)
    {
        const int width = TextWidth(text);
        TextOut(right - width, y - Half(TextHeight()), text, width);
    }
    void TextCentredOnX(int x, int top, const QString &text)
    {
        const int width = TextWidth(text);
        TextOut(x - Half(width), top, text, width);
    }

private:
    void Start() { fPainter->setRenderHint(QPainter::Antialiasing, false); }

    void UsePen()
    {
        if (fPenApplied)
            return;
        fPainter->setPen(QPen(fPenColor, fPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        fPenApplied = true;
    }
    void UseFont()
    {
        if (fFontApplied)
            return;
        fPainter->setFont(DiagramFont(fPoints, fBold));
        fFontApplied = true;
    }

    const TTextMeasures::TMeasure &Measure(const QString &text)
    {
        if (fMeasures)
            return fMeasures->Measure(fPoints, fBold, fDevice, text);
        fMeasure = TTextMeasures::MeasureNow(DiagramFont(fPoints, fBold), fDevice, text);
        return fMeasure;
    }

    // How far past a path the current pen may colour pixels: half its width, its round end,
    // and one pixel for the rounding of the centre line.
    int PenReach() const { return fPenWidth / 2 + 2; }
    // The outline of a rectangle, pen width wide over its edge pixels as Rectangle fills it.
    QRect OutlineReach(const QRect &q) const
    {
        const int lo = fPenWidth / 2;
        const int across = std::max(fPenWidth, 1);
        return QRect(QPoint(q.left() - lo, q.top() - lo),
                     QPoint(q.right() - lo + across - 1, q.bottom() - lo + across - 1));
    }
    static QRect Spanned(int x1, int y1, int x2, int y2)
    {
        return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                     QPoint(std::max(x1, x2), std::max(y1, y2)));
    }

    void Record(TDrawOp::TKind kind, std::initializer_list<int> args, const QRect &reach,
                const QString &text = QString())
    {
        TDrawOp op;
        op.kind = kind;
        std::copy(args.begin(), args.end(), op.args.begin());
        // Only what the operation draws with: a line drawn in the same place with the same pen
        // is the same line whatever font is in force.
        const bool outlined = kind != TDrawOp::Text;
        const bool filled =
            kind == TDrawOp::Rectangle || kind == TDrawOp::RoundRect || kind == TDrawOp::Text;
        if (outlined) {
            op.pen = fPenColor.rgba();
            op.penWidth = fPenWidth;
        }
        if (filled)
            op.fill = fFill.rgba();
        if (kind == TDrawOp::Text) {
            op.textColor = fTextColor.rgba();
            op.fontPoints = fPoints;
            op.bold = fBold;
            op.text = text;
        }
        op.reach = reach;
        fRecord->push_back(std::move(op));
    }

    // Whether the next operation is drawn; counts the operations as Record does.
    bool Next()
    {
        const std::size_t index = fIndex++;
        return fDraw && (!fOnlyGiven || (index < fOnly.size() && fOnly[index]));
    }

    QImage &fDevice;
    std::optional<QPainter> fOwnPainter;
    QPainter *fPainter = nullptr; // fOwnPainter's or the caller's; none when nothing is drawn
    TDrawOps *fRecord;
    bool fDraw;
    TTextMeasures *fMeasures;
    TTextMeasures::TMeasure fMeasure; // the last text measured without fMeasures
    std::size_t fIndex = 0;
    std::vector<bool> fOnly;
    bool fOnlyGiven = false;
    int fPoints = 8; // the diagram's font size and weight, which every drawing starts with
    bool fBold = false;
    QColor fPenColor = Black;
    int fPenWidth = 1;
    QColor fFill = Qt::white;
    QColor fTextColor = Black;
    bool fPenApplied = false;  // the painter draws with fPenColor and fPenWidth
    bool fFontApplied = false; // the painter draws with fPoints and fBold
};

// The background colour everywhere the three blocks do not paint over themselves: filling the
// whole image first would write the blocks' half a million pixels twice on every frame.
void FillBackground(QPainter &painter, const QRect &all, const TDiagramGeometry &g,
                    const QColor &background)
{
    QRegion region(all);
    const int r = g.M / 2;
    for (const TBox &block : {g.RadioABlock(), g.InterfaceBlock(), g.RadioBBlock()}) {
        const QRect q = Covered(block);
        if (q.width() <= 2 * r || q.height() <= 2 * r)
            continue;
        region -= q;
        // The rounded corners leave the outside of each corner to the background.
        region += QRect(q.left(), q.top(), r, r);
        region += QRect(q.right() - r + 1, q.top(), r, r);
        region += QRect(q.left(), q.bottom() - r + 1, r, r);
        region += QRect(q.right() - r + 1, q.bottom() - r + 1, r, r);
    }
    for (const QRect &rect : region)
        painter.fillRect(rect, background);
}

void PaintFixedDiagram(TCanvas &c, const TDiagramGeometry &g, const QColor &background)
{
    const int W = g.W, M = g.M, T = g.T, RW = g.RW, C = g.C;

    c.SetPen(Blue, 3);
    c.SetTextColor(Blue);
    c.SetFontSize(12);
    c.SetFill(background);

    const int titleTop = T - g.S(22);
    c.TextCentredOnX(M + Half(RW), titleTop, QStringLiteral("Radio A"));
    c.TextCentredOnX(W - M - RW + Half(RW), titleTop, QStringLiteral("Radio B"));
    c.TextCentredOnX(C, titleTop, QStringLiteral("Merrow Interface"));

    // The rounded blocks are filled as they are drawn, which leaves the same picture as
    // flood-filling their inside up to the outline.
    c.SetFill(LightBlue);
    c.RoundRect(g.RadioABlock(), M);
    c.SetFontSize(11);
    c.TextRightAlignedCentredOnY(M + RW - g.S(7), g.YU, kReceivedAfOut);
    c.TextRightAlignedCentredOnY(M + RW - g.S(7), g.YL, kAfModulationInput);

    c.SetFill(MoneyGreen);
    c.RoundRect(g.RadioBBlock(), M);
    c.TextCentredOnY(W - M - RW + g.S(7), g.YL, kReceivedAfOut);
    c.TextCentredOnY(W - M - RW + g.S(7), g.YU, kAfModulationInput);

    c.SetPenColor(Black);
    c.SetFill(LightYellow);
    c.RoundRect(g.InterfaceBlock(), M);
    c.Rectangle(g.DetectionBoxA());
    c.Rectangle(g.DetectionBoxB());

    // Upper path: Radio A's received audio through the A-to-B amplifier to Radio B.
    c.Line(M + RW, g.YU, C - g.S(25), g.YU);
    c.Line(C + g.S(25), g.YU, W - M - RW, g.YU);
    DrawAmplifier(c.Painter(), C, g.YU, g.S(25));
    c.Arrowhead(M + RW + g.S(14), g.YU, -g.S(8), g.S(8));

    // Lower path: Radio B's received audio back to Radio A.
    c.Line(M + RW, g.YL, C - g.S(25), g.YL);
    c.Line(C + g.S(25), g.YL, W - M - RW, g.YL);
    DrawAmplifier(c.Painter(), C, g.YL, g.S(-25));
    c.Arrowhead(W - M - RW - g.S(14), g.YL, g.S(8), g.S(8));
}

// Detection line and label colours: green and bold while the radio receives.
void SetReceiveColours(TCanvas &c, bool receiving)
{
    c.SetPen(receiving ? Green : Black, 3);
    c.SetTextColor(receiving ? LightGreen : Black);
    c.SetBold(receiving);
}

void PaintMeter(TCanvas &c, const TMeter &meter, bool receiving)
{
    c.SetPen(Black, 2);
    c.SetFill(LightYellow);
    c.Rectangle(meter.frame);
    const QColor &bar = receiving ? Red : Grey;
    c.SetPen(bar, 2);
    c.SetFill(bar);
    c.Rectangle(meter.bar);
    c.SetPen(Red, 3);
    c.Line(meter.marker);
}

void PaintRadioA(TCanvas &c, const TDiagramGeometry &g, const TDiagramState &state)
{
    const int M = g.M, RW = g.RW;
    switch (RadioKindOf(state.typeA)) {
    case TRadioKind::LevelSense: {
        const int x0 = g.XL;
        const int y0 = g.T + g.S(100) + g.S(175);
        c.SetPen(Black, 3);
        c.Arrowhead(g.XL - g.S(7), g.YA, -g.S(8), g.S(8));
        c.SetTextColor(Black);
        c.SetFill(LightYellow);
        // The received audio is tapped off the upper path into the detector's pre-amplifier.
        const int tapX = g.IL + g.S(25);
        c.Line(tapX, g.YU, tapX, g.YA);
        c.Line(tapX, g.YA, g.XL + g.S(50) - g.S(25), g.YA);
        c.Amplifier(x0 + g.S(50), y0 - g.S(88), g.S(25));
        PaintMeter(c, g.MeterA(g.MeterHeight(state.audioLvlA), g.MeterHeight(state.detLevelA)),
                   state.rxDetectedA);
        break;
    }
    case TRadioKind::Squelch:
        SetReceiveColours(c, state.rxDetectedA);
        c.Line(M + RW, g.YA, g.XL, g.YA);
        c.SetFill(LightBlue);
        c.SetFontSize(11);
        // Starts where "Received AF out" starts in the font in force, so in bold it begins
        // a little further left than the label above it.
        c.TextCentredOnY(M + RW - g.S(7) - c.TextWidth(kReceivedAfOut), g.YA, kSquelchDetect);
        break;
    case TRadioKind::Pei:
        SetReceiveColours(c, state.rxDetectedA);
        c.Line(M + RW, g.YA, g.XL, g.YA);
        c.SetFill(LightBlue);
        c.SetFontSize(11);
        c.TextCentredOnY(M + g.S(50), g.YA, kPei);
        break;
    case TRadioKind::None:
        break;
    }
    c.SetBold(false);
}

void PaintRadioB(TCanvas &c, const TDiagramGeometry &g, const TDiagramState &state)
{
    const int W = g.W, M = g.M, RW = g.RW;
    SetReceiveColours(c, state.rxDetectedB);
    switch (RadioKindOf(state.typeB)) {
    case TRadioKind::LevelSense: {
        const int x0 = g.XR;
        const int y0 = g.T + g.BH - g.S(100);
        c.SetPen(Black, 3);
        c.Arrowhead(g.XR + g.S(7), g.YB, g.S(8), g.S(8));
        c.SetTextColor(Black);
        c.SetFill(LightYellow);
        const int tapX = g.IR - g.S(25);
        c.Line(tapX, g.YL, tapX, g.YB);
        c.Line(tapX, g.YB, g.XR - g.S(50) + g.S(25), g.YB);
        c.Amplifier(x0 - g.S(50), y0 - g.S(88), g.S(-25));
        PaintMeter(c, g.MeterB(g.MeterHeight(state.audioLvlB), g.MeterHeight(state.detLevelB)),
                   state.rxDetectedB);
        break;
    }
    case TRadioKind::Squelch:
        c.Line(W - M - RW, g.YB, g.XR, g.YB);
        c.SetFill(MoneyGreen);
        c.SetFontSize(11);
        c.TextCentredOnY(W - M - RW + g.S(7), g.YB, kSquelchDetect);
        break;
    case TRadioKind::Pei:
        SetReceiveColours(c, state.rxDetectedB);
        c.Line(W - M - RW, g.YB, g.XR, g.YB);
        c.SetFill(MoneyGreen);
        c.SetFontSize(11);
        c.TextRightAlignedCentredOnY(W - M - g.S(50), g.YB, kPei);
        break;
    case TRadioKind::None:
        break;
    }
    c.SetBold(false);
}

// A radio's PTT comes from the other radio's detection box and points into the radio.
void PaintPtt(TCanvas &c, const TDiagramGeometry &g, const TDiagramState &state)
{
    const int W = g.W, M = g.M, RW = g.RW;
    if (state.pttActiveA) {
        c.SetPen(Red, 3);
        c.Line(M + RW, g.YB, g.XL, g.YB);
        c.Arrowhead(M + RW + g.S(14), g.YB, g.S(8), g.S(8));
        c.SetTextColor(Red);
        c.SetFill(LightBlue);
        c.SetFontSize(14);
        c.SetBold(false);
        c.TextRightAlignedCentredOnY(M + RW - g.S(7), g.YB, kPtt);
    }
    if (state.pttActiveB) {
        c.SetPen(Red, 3);
        c.Line(W - M - RW, g.YA, g.XR, g.YA);
        c.Arrowhead(W - M - RW - g.S(14), g.YA, -g.S(8), g.S(8));
        c.SetTextColor(Red);
        c.SetFill(MoneyGreen);
        c.SetFontSize(14);
        c.SetBold(false);
        c.TextCentredOnY(W - M - RW + g.S(7), g.YA, kPtt);
    }
}

} // namespace

void DrawAmplifier(QPainter &canvas, int x, int y, int size)
{
    const QPoint upper[] = {{x - size, y}, {x - size, y - size}, {x + size, y}};
    const QPoint lower[] = {{x - size, y}, {x - size, y + size}, {x + size, y}};
    canvas.drawPolyline(upper, 3);
    canvas.drawPolyline(lower, 3);
}

namespace {

// The live layer: everything a status report or a radio type changes, drawn over the fixed
// diagram in this order.
void PaintLiveLayer(TCanvas &c, const TDiagramGeometry &g, const TDiagramState &state)
{
    PaintRadioA(c, g, state);
    PaintRadioB(c, g, state);
    PaintPtt(c, g, state);
}

// An image for the client area without its last column and row, with the pixel ratio and the
// resolution that make point-sized text follow the scale; null when there is nothing to show.
QImage ClientImage(const TDiagramGeometry &g, int clientHeight, qreal devicePixelRatio)
{
    const int width = g.W - 1;
    const int height = clientHeight - 1;
    if (width <= 0 || height <= 0)
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(static_cast<int>(std::ceil(width * ratio)),
                 static_cast<int>(std::ceil(height * ratio)), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(ratio);
    // Point sizes follow the screen resolution: at s = 1.5 a 12-pt title is 24 pixels high.
    const int dotsPerMeter = static_cast<int>(std::lround(96.0 * g.s / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// The fixed diagram alone: background, blocks, paths and their texts.
QImage RenderFixedDiagram(const TDiagramGeometry &g, int clientHeight, const QColor &background,
                          qreal devicePixelRatio)
{
    QImage image = ClientImage(g, clientHeight, devicePixelRatio);
    if (image.isNull())
        return image;
    TCanvas canvas(image);
    if (image.devicePixelRatio() == 1.0) {
        FillBackground(canvas.Painter(), QRect(0, 0, g.W - 1, clientHeight - 1), g, background);
    } else {
        // At another pixel ratio block edges may fall between device pixels: fill it all.
        image.fill(background);
    }
    PaintFixedDiagram(canvas, g, background);
    return image;
}

// Whether an opaque rectangle of the live layer colours every pixel of rect (a meter's frame
// around the band a bar moved in): a rectangle colours exactly its reach, its fill and its
// outline strips together, so nothing drawn before it shows there.
bool CoveredByOpaqueRectangle(const TDrawOps &ops, const QRect &rect)
{
    return std::any_of(ops.begin(), ops.end(), [&](const TDrawOp &op) {
        return op.kind == TDrawOp::Rectangle && qAlpha(op.pen) == 255 && qAlpha(op.fill) == 255 &&
               op.reach.contains(rect);
    });
}

// Fills the part of the logical rectangle r that lies in clip with an opaque colour, straight
// into the pixels of an RGB32 image of a whole pixel ratio: what QPainter's fillRect does there.
void FillPixels(QImage &image, const QRect &r, const QRect &clip, QRgb colour)
{
    const int ratio = static_cast<int>(image.devicePixelRatio());
    const QRect part = r & clip;
    if (part.isEmpty())
        return;
    const QRect device = QRect(part.topLeft() * ratio, part.size() * ratio) & image.rect();
    if (device.isEmpty())
        return;
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = device.top(); y <= device.bottom(); ++y) {
        QRgb *const line = reinterpret_cast<QRgb *>(bits + y * stride) + device.left();
        std::fill(line, line + device.width(), colour);
    }
}

// Redraws the part of the live layer in rect without a painter, when only opaque rectangles
// reach into it (a level bar that moved, with its meter's frame): filling a few short rows
// costs far less than a painter's save, clip, fills and restore. False, drawing nothing, when
// anything else reaches into it.
bool RedrawRectanglesOnly(QImage &image, const TDrawOps &ops, const QRect &rect)
{
    if (image.format() != QImage::Format_RGB32)
        return false;
    for (const TDrawOp &op : ops) {
        if (op.reach.intersects(rect) &&
            (op.kind != TDrawOp::Rectangle || qAlpha(op.pen) != 255 || qAlpha(op.fill) != 255))
            return false;
    }
    for (const TDrawOp &op : ops) {
        if (!op.reach.intersects(rect))
            continue;
        const QRect q = Covered({op.args[0], op.args[1], op.args[2], op.args[3]});
        FillPixels(image, q, rect, op.fill);
        for (const QRect &strip : OutlineStrips(q, op.penWidth))
            FillPixels(image, strip, rect, op.pen);
    }
    return true;
}

} // namespace

bool CopyPixels(QImage &target, QPoint at, const QImage &picture, const QRect &source)
{
    const qreal ratio = picture.devicePixelRatio();
    if (target.format() != picture.format() || target.devicePixelRatio() != ratio ||
        ratio != std::floor(ratio) || ratio < 1 || picture.depth() % 8 != 0)
        return false;
    const int r = static_cast<int>(ratio);
    // In device pixels: the source clipped to the picture, its place clipped to the target,
    // and the source cut to match.
    const QPoint shift = (at - source.topLeft()) * r;
    const QRect from = QRect(source.topLeft() * r, source.size() * r) & picture.rect();
    const QRect to = from.translated(shift) & target.rect();
    if (to.isEmpty())
        return true;
    const int bytes = picture.depth() / 8;
    const uchar *const in = picture.constBits();
    uchar *const out = target.bits();
    const qsizetype inStride = picture.bytesPerLine();
    const qsizetype outStride = target.bytesPerLine();
    const std::size_t rowBytes = std::size_t(to.width()) * bytes;
    for (int y = to.top(); y <= to.bottom(); ++y)
        std::memcpy(out + y * outStride + std::size_t(to.left()) * bytes,
                    in + (y - shift.y()) * inStride + std::size_t(to.left() - shift.x()) * bytes,
                    rowBytes);
    return true;
}

bool TDrawOp::operator==(const TDrawOp &other) const
{
    return kind == other.kind && args == other.args && pen == other.pen &&
           penWidth == other.penWidth && fill == other.fill && textColor == other.textColor &&
           fontPoints == other.fontPoints && bold == other.bold && reach == other.reach &&
           text == other.text;
}

namespace {

// A rectangle whose pen has the colour of its fill (a level bar) colours every pixel of its
// reach, and only those, in that one colour: its outline strips and its fill leave no gap
// whatever the pen's width. So two such rectangles of one colour differ exactly where one
// reaches and the other does not; for a bar that grows or falls, the rows between its old and
// new top.
bool OneColourRectangles(const TDrawOp &a, const TDrawOp &b)
{
    return a.kind == TDrawOp::Rectangle && b.kind == TDrawOp::Rectangle && a.pen == a.fill &&
           b.pen == b.fill && a.pen == b.pen;
}

// The pixels in one of two rectangles but not in both.
QRegion EitherButNotBoth(const QRect &a, const QRect &b)
{
    // Sharing three edges, they differ in one band, which needs no region arithmetic (a
    // region's subtraction costs more than the redrawing it saves).
    if (a.left() == b.left() && a.right() == b.right()) {
        if (a.bottom() == b.bottom())
            return QRect(QPoint(a.left(), std::min(a.top(), b.top())),
                         QPoint(a.right(), std::max(a.top(), b.top()) - 1));
        if (a.top() == b.top())
            return QRect(QPoint(a.left(), std::min(a.bottom(), b.bottom()) + 1),
                         QPoint(a.right(), std::max(a.bottom(), b.bottom())));
    }
    return QRegion(a).xored(b);
}

} // namespace

QRegion ChangedArea(const TDrawOps &before, const TDrawOps &after)
{
    // Operations that are the same at the same place in both sequences draw the same pixels
    // wherever no differing operation reaches: there the two pictures are the same.
    QRegion changed;
    const std::size_t count = std::max(before.size(), after.size());
    for (std::size_t i = 0; i < count; ++i) {
        const bool inBefore = i < before.size();
        const bool inAfter = i < after.size();
        if (inBefore && inAfter && before[i] == after[i])
            continue;
        if (inBefore && inAfter && OneColourRectangles(before[i], after[i])) {
            changed += EitherButNotBoth(before[i].reach, after[i].reach);
            continue;
        }
        if (inBefore)
            changed += before[i].reach;
        if (inAfter)
            changed += after[i].reach;
    }
    return changed;
}

QImage RenderDiagram(const TDiagramGeometry &g, int clientHeight, const TDiagramState &state,
                     const QColor &background, qreal devicePixelRatio)
{
    QImage image = RenderFixedDiagram(g, clientHeight, background, devicePixelRatio);
    if (image.isNull())
        return image;
    TCanvas canvas(image);
    PaintLiveLayer(canvas, g, state);
    return image;
}

TTextMeasures::TMeasure TTextMeasures::MeasureNow(const QFont &font, const QImage &device,
                                                  const QString &text)
{
    const QFontMetrics metrics(font, &device);
    return {metrics.horizontalAdvance(text), metrics.height(), metrics.ascent(),
            metrics.boundingRect(text)};
}

const TTextMeasures::TMeasure &TTextMeasures::Measure(int points, bool bold, const QImage &device,
                                                      const QString &text)
{
    // A handful of fonts: a search is quicker than hashing the font.
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    auto it = std::find_if(fFonts.begin(), fFonts.end(), [&](const TFontMeasures &f) {
        return f.points == points && f.bold == bold && f.dpiX == dpiX && f.dpiY == dpiY;
    });
    if (it == fFonts.end()) {
        fFonts.push_back({DiagramFont(points, bold), points, bold, dpiX, dpiY, {}});
        it = std::prev(fFonts.end());
    }
    // The diagram's texts are fixed or short numbers; the bound only keeps the memory fixed
    // whatever comes.
    constexpr qsizetype kMaxTexts = 1024;
    auto found = it->texts.constFind(text);
    if (found != it->texts.constEnd())
        return *found;
    if (it->texts.size() >= kMaxTexts)
        it->texts.clear();
    return *it->texts.insert(text, MeasureNow(it->font, device, text));
}

void RecordLiveLayer(const TDiagramGeometry &g, const TDiagramState &state, QImage &device,
                     TDrawOps &ops, TTextMeasures *measures)
{
    ops.clear();
    TCanvas canvas(device, &ops, false, measures);
    PaintLiveLayer(canvas, g, state);
}

TDiagramFrame::TKey::TKey(const TDiagramGeometry &g, int clientHeight, const QColor &background,
                          qreal devicePixelRatio)
    : s(g.s), width(g.W), height(clientHeight), background(background.rgba()),
      ratio(devicePixelRatio > 0 ? devicePixelRatio : 1.0)
{}

bool TDiagramFrame::Shows(const TDiagramGeometry &g, int clientHeight, const TDiagramState &state,
                          const QColor &background, qreal devicePixelRatio) const
{
    return !fFrame.isNull() && fKey == TKey(g, clientHeight, background, devicePixelRatio) &&
           state == fState;
}

TDiagramFrame::TChange TDiagramFrame::Update(const TDiagramGeometry &g, int clientHeight,
                                             const TDiagramState &state, const QColor &background,
                                             qreal devicePixelRatio)
{
    const TKey key(g, clientHeight, background, devicePixelRatio);
    const QRect all(0, 0, g.W - 1, clientHeight - 1);
    if (fFrame.isNull() || !(key == fKey)) {
        fPainter.reset();
        fKey = key;
        fBase = RenderFixedDiagram(g, clientHeight, background, devicePixelRatio);
        fFrame = fBase;
        fOps.clear();
        fMeasures.Clear();
        if (fFrame.isNull())
            return {};
        fFrame.detach();
        fState = state;
        TCanvas canvas(fFrame, &fOps, true, &fMeasures);
        PaintLiveLayer(canvas, g, state);
        return {all, true};
    }

    if (state == fState)
        return {};
    fState = state;
    RecordLiveLayer(g, state, fFrame, fSpareOps, &fMeasures);
    const QRegion changed = ChangedArea(fOps, fSpareOps) & all;
    std::swap(fOps, fSpareOps);
    if (changed.isEmpty())
        return {};
    const qreal ratio = fFrame.devicePixelRatio();
    if (ratio == std::floor(ratio)) {
        // Logical pixels are whole device pixels: the fixed diagram is put back under the
        // changed area and the live layer drawn again there alone, a rectangle at a time (a
        // meter's bar, an indicator), each from the operations that reach into it. Where a
        // rectangle of the live layer covers it all, the fixed diagram would not show.
        for (const QRect &rect : changed) {
            if (!CoveredByOpaqueRectangle(fOps, rect))
                CopyPixels(fFrame, rect.topLeft(), fBase, rect);
            if (RedrawRectanglesOnly(fFrame, fOps, rect))
                continue;
            TCanvas canvas(fFrame, LivePainter(), &fMeasures);
            canvas.Clip(rect, &fOps);
            PaintLiveLayer(canvas, g, state);
        }
    } else {
        // A logical pixel's edge may fall inside a device pixel, which a clip would cut:
        // the whole live layer over a fresh copy of the fixed diagram.
        fPainter.reset();
        fFrame = fBase;
        fFrame.detach();
        TCanvas canvas(fFrame, nullptr, true, &fMeasures);
        PaintLiveLayer(canvas, g, state);
    }
    return {changed, false};
}

QPainter &TDiagramFrame::LivePainter()
{
    // Opening a painter costs about as much as a status report's drawing, so one stays open on
    // the picture from report to report. A copy of an image that is being painted is a deep
    // copy, so the picture keeps its pixels to itself while the painter is open; should they
    // have moved all the same, the painter is opened again on them.
    if (!fPainter || fPaintedBits != fFrame.constBits()) {
        fPainter.reset();
        fPainter = std::make_unique<QPainter>(&fFrame);
        fPaintedBits = fFrame.constBits();
    }
    return *fPainter;
}

TDiagramFrame::TDiagramFrame() = default;
TDiagramFrame::~TDiagramFrame() = default;

void TDiagramFrame::Invalidate()
{
    fPainter.reset();
    fFrame = QImage();
    fBase = QImage();
    fOps.clear();
    fMeasures.Clear();
}
