// SPDX-License-Identifier: MIT
#include "ui/history/HistoryWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Five pictures a second: the chart moves smoothly enough at its shortest span, and a flood
// costs the open window little. (The diagram shows the instant.)
constexpr auto kRefreshInterval = std::chrono::milliseconds(200);
// The scroll bar moves in steps of this many milliseconds; while following the clock it
// changes (and repaints) once per step, not at every refresh.
constexpr int64_t kScrollStepMs = 1000;

} // namespace

THistoryChart::THistoryChart(const TLevelRecorder &rec, QWidget *parent)
    : QWidget(parent), fRec(rec)
{
    setObjectName(QStringLiteral("Chart"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(360, 260);
    setAccessibleName(QStringLiteral("Level history of Radio A and Radio B"));
}

THistoryRange THistoryChart::Shown() const
{
    return THistoryRange{int64_t(std::llround(fShownEnd)), fRange.spanMs};
}

QRect THistoryChart::Strips(const THistoryGeometry &g)
{
    const QRect &first = g.strip[0].plot;
    return QRect(first.left(), first.top(), first.width(),
                 g.strip[1].ptt.bottom() - first.top() + 1);
}

int THistoryChart::StaleFromX(const THistoryGeometry &g) const
{
    const QRect &plot = g.strip[0].plot;
    if (!fPlotsValid)
        return plot.left();
    // Three pixels before: the trace's bars reach a pixel to the left, and join the column
    // before.
    const int x = int(std::floor(g.TimeX(Shown(), fPlotsStaleFrom))) - 3;
    return std::clamp(x, plot.left(), plot.right());
}

void THistoryChart::SetRange(const THistoryRange &range)
{
    const THistoryGeometry g = LayoutHistoryChart(width(), height());
    const int w = g.strip[0].plot.width();
    const double msPerPx = double(range.spanMs) / w;
    const double ahead = double(range.endMs) - fShownEnd;
    const bool jump = range.spanMs != fRange.spanMs || ahead < 0 || ahead >= msPerPx * w;
    fRange = range;
    const uint64_t changes = fRec.Changes();
    const QRect strips = Strips(g);
    if (jump) {
        fShownEnd = double(range.endMs);
        fPlotsValid = false;
        update();
    } else if (ahead >= msPerPx) {
        // Less than a pixel's worth of time changes nothing on the chart: the picture moves
        // by whole pixels, and the rest waits for the next refresh.
        fShownEnd += std::floor(ahead / msPerPx) * msPerPx;
        QRegion moved(strips);
        moved += g.strip[0].title;
        moved += g.strip[1].title;
        moved += QRect(0, g.timeAxis.top(), width(), height() - g.timeAxis.top());
        update(moved);
    } else if (changes != fShownChanges) {
        // The current values above the strips, and the columns at the right end where reports
        // that came since the last picture land.
        QRegion newest(g.strip[0].title);
        newest += g.strip[1].title;
        const int x = StaleFromX(g);
        newest += QRect(x, strips.top(), strips.right() + 1 - x, strips.height());
        update(newest);
    }
    fShownChanges = changes;
}

void THistoryChart::Invalidate()
{
    fPlotsValid = false;
    update();
}

void THistoryChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Another width is another scale of time: drawn anew, at the asked end.
    fShownEnd = double(fRange.endMs);
    fPlotsValid = false;
}

void THistoryChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        Invalidate();
}

template <typename TPiece>
void THistoryChart::ForPieces(const THistoryGeometry &g, int x0, int x1, TPiece piece) const
{
    const int left = g.strip[0].plot.left();
    const int w = g.strip[0].plot.width();
    for (int c = x0 - left; c < x1 - left;) {
        const int at = (c + fRingOffset) % w;
        const int n = std::min(x1 - left - c, w - at);
        piece(left + c, left + c + n, at - c);
        c += n;
    }
}

void THistoryChart::UpdatePlots(const THistoryGeometry &g)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (fPlots.size() != pixels || fPlots.devicePixelRatio() != dpr) {
        fPlots = QPixmap(pixels);
        fPlots.setDevicePixelRatio(dpr);
        fPlotsValid = false;
    }
    const THistoryRange shown = Shown();
    const QRect strips = Strips(g);
    const int w = g.strip[0].plot.width();
    const double msPerPx = double(shown.spanMs) / w;
    // A cleared history starts its count anew: drawn whole.
    bool whole = !fPlotsValid || fPlotsSpan != shown.spanMs || fRec.ReportCount() < fPlotsReports;
    int shift = 0;
    if (!whole) {
        shift = int(std::lround((fShownEnd - fPlotsEnd) / msPerPx));
        // Back in time, a whole width on, or a scale that would put the shift between device
        // pixels (1.5 at 144 dpi): drawn whole.
        if (shift < 0 || shift >= w || (shift > 0 && dpr != std::floor(dpr)))
            whole = true;
    }
    QRect stale[2];
    int n = 0;
    if (whole) {
        fRingOffset = 0;
        stale[n++] = strips;
    } else {
        if (shift > 0) {
            // Nothing is moved: the columns that left the view on the left are where those
            // that came into view on the right go.
            fRingOffset = (fRingOffset + shift) % w;
            // The left edge: the first columns, which join no column before them.
            stale[n++] = QRect(strips.left(), strips.top(), 3, strips.height());
        }
        if (shift > 0 || fPlotsChanges != fRec.Changes()) {
            // The columns that came into view, and those the reports since changed.
            const int x = StaleFromX(g);
            stale[n++] = QRect(x, strips.top(), strips.right() + 1 - x, strips.height());
        }
    }
    if (n > 0) {
        QPainter p(&fPlots);
        // Between each plot and its lane, and between the strips: the window's colour.
        QRegion gaps(strips);
        for (const THistoryStrip &s : g.strip) {
            gaps -= s.plot;
            gaps -= s.ptt;
        }
        for (int i = 0; i < n; ++i) {
            ForPieces(g, stale[i].left(), stale[i].right() + 1, [&](int x0, int x1, int dx) {
                const QRect piece(x0, strips.top(), x1 - x0, strips.height());
                p.save();
                p.translate(dx, 0);
                p.setClipRect(piece);
                for (const QRect &r : gaps &piece)
                    p.fillRect(r, palette().window());
                fPainter.PaintPlots(p, g, fRec, shown, piece);
                p.restore();
            });
        }
    }
    fPlotsValid = true;
    fPlotsEnd = fShownEnd;
    fPlotsSpan = shown.spanMs;
    fPlotsChanges = fRec.Changes();
    fPlotsReports = fRec.ReportCount();
    // Later reports come at or after the picture's end (the clock runs on), and may change
    // the newest sample before it (thinned into it, or its hold cut short).
    fPlotsStaleFrom = fRec.Empty() ? shown.endMs : std::min(fRec.Newest().monoMs, shown.endMs);
}

void THistoryChart::paintEvent(QPaintEvent *event)
{
    ++fPaints;
    const THistoryGeometry g = LayoutHistoryChart(width(), height());
    UpdatePlots(g);
    QPainter p(this);
    const QRegion &exposed = event->region();
    const QRect strips = Strips(g);
    const qreal dpr = fPlots.devicePixelRatio();
    for (const QRect &r : exposed &strips) {
        ForPieces(g, r.left(), r.right() + 1, [&](int x0, int x1, int dx) {
            p.drawPixmap(QPointF(x0, r.y()), fPlots,
                         QRectF((x0 + dx) * dpr, r.y() * dpr, (x1 - x0) * dpr, r.height() * dpr));
        });
    }
    // The borders are not in the kept picture, whose columns move under them.
    if (exposed.intersects(strips))
        fPainter.PaintBorders(p, g);
    for (const QRect &r : exposed - strips)
        p.fillRect(r, palette().window());
    // What lies around the plots, where it is exposed.
    // (The time axis's row, which every move of the picture repaints, is not theirs.)
    if (exposed.intersects(QRect(0, 0, strips.left(), g.timeAxis.top())))
        fPainter.PaintLabels(p, g);
    if (exposed.intersects(g.strip[0].title) || exposed.intersects(g.strip[1].title))
        fPainter.PaintTitles(p, g, fRec);
    if (exposed.intersects(QRect(0, g.timeAxis.top(), width(), height() - g.timeAxis.top())))
        fPainter.PaintTimeAxis(p, g, fRec, Shown());
}

THistoryWindow::THistoryWindow(const TLevelRecorder &rec, TClock clock, TUserSeam &seam,
                               QWidget *parent)
    : QWidget(parent, Qt::Window), fRec(rec), fClock(std::move(clock)), fSeam(seam)
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("Level history - Tandor Configuration"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    cmbSpan = new QComboBox(this);
    cmbSpan->setObjectName(QStringLiteral("cmbSpan"));
    for (const int64_t span : HistorySpans())
        cmbSpan->addItem(HistorySpanText(span), QVariant::fromValue<qlonglong>(span));
    auto *spanLabel = new QLabel(QStringLiteral("&Span:"), this);
    spanLabel->setBuddy(cmbSpan);

    btPause = new QPushButton(QStringLiteral("&Pause"), this);
    btPause->setObjectName(QStringLiteral("btPause"));
    btPause->setCheckable(true);

    sbScroll = new QScrollBar(Qt::Horizontal, this);
    sbScroll->setObjectName(QStringLiteral("sbScroll"));
    sbScroll->setAccessibleName(QStringLiteral("Time shown"));

    btExport = new QPushButton(QStringLiteral("&Export shown span..."), this);
    btExport->setObjectName(QStringLiteral("btExport"));

    Chart = new THistoryChart(fRec, this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(spanLabel);
    bar->addWidget(cmbSpan);
    bar->addWidget(btPause);
    bar->addWidget(sbScroll, 1);
    bar->addWidget(btExport);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(Chart, 1);
    resize(780, 520);

    fExportDialog.filter = QStringLiteral("CSV files (*.csv)");
    fExportDialog.defaultSuffix = QStringLiteral("csv");
    fExportDialog.confirmOverwrite = true;

    tmRefresh = new QTimer(this);
    tmRefresh->setObjectName(QStringLiteral("tmRefresh"));
    tmRefresh->setInterval(kRefreshInterval);
    connect(tmRefresh, &QTimer::timeout, this, &THistoryWindow::Refresh);
    connect(cmbSpan, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetSpan(cmbSpan->itemData(index).toLongLong()); });
    connect(btPause, &QPushButton::toggled, this, &THistoryWindow::SetPaused);
    connect(sbScroll, &QScrollBar::valueChanged, this, &THistoryWindow::ScrollBarMoved);
    connect(btExport, &QPushButton::clicked, this, &THistoryWindow::btExportClick);

    Chart->SetRange(THistoryRange{fClock(), HistorySpans().front()});
    UpdateScrollBar();
}

void THistoryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
    tmRefresh->start();
}

void THistoryWindow::hideEvent(QHideEvent *event)
{
    tmRefresh->stop();
    QWidget::hideEvent(event);
}

void THistoryWindow::SetRange(const THistoryRange &range)
{
    Chart->SetRange(range);
    UpdateScrollBar();
}

void THistoryWindow::Refresh()
{
    THistoryRange range = Chart->Range();
    if (!fPaused)
        range.endMs = fClock();
    SetRange(range);
}

void THistoryWindow::SetPaused(bool paused)
{
    fPaused = paused;
    if (btPause->isChecked() != paused)
        btPause->setChecked(paused);
    Refresh();
}

void THistoryWindow::SetSpan(int64_t spanMs)
{
    const auto &spans = HistorySpans();
    const auto it = std::find(spans.begin(), spans.end(), spanMs);
    if (it != spans.end() && cmbSpan->currentIndex() != int(it - spans.begin()))
        cmbSpan->setCurrentIndex(int(it - spans.begin())); // comes back here
    THistoryRange range = Chart->Range();
    range.spanMs = spanMs;
    SetRange(range);
    Refresh();
}

void THistoryWindow::ScrollTo(int64_t endMs)
{
    fPaused = true;
    btPause->setChecked(true);
    THistoryRange range = Chart->Range();
    range.endMs = endMs;
    SetRange(range);
}

void THistoryWindow::UpdateScrollBar()
{
    // From the oldest sample (the span that starts there) to now, in scroll steps.
    const int64_t now = fPaused ? std::max(fClock(), Chart->Range().endMs) : fClock();
    const int64_t oldest = fRec.Empty() ? now : std::min(fRec.At(0).monoMs, now);
    const int64_t first = oldest + Chart->Range().spanMs;
    const int maxSteps = int(std::max<int64_t>((now - first) / kScrollStepMs, 0));
    const int value =
        fPaused
            ? int(std::clamp<int64_t>((Chart->Range().endMs - first) / kScrollStepMs, 0, maxSteps))
            : maxSteps;
    fUpdatingScroll = true;
    sbScroll->setRange(0, maxSteps);
    sbScroll->setPageStep(int(std::max<int64_t>(Chart->Range().spanMs / kScrollStepMs, 1)));
    sbScroll->setSingleStep(int(std::max<int64_t>(Chart->Range().spanMs / kScrollStepMs / 10, 1)));
    sbScroll->setValue(value);
    fUpdatingScroll = false;
}

void THistoryWindow::ScrollBarMoved(int value)
{
    if (fUpdatingScroll)
        return;
    const int64_t now = fClock();
    const int64_t oldest = fRec.Empty() ? now : std::min(fRec.At(0).monoMs, now);
    const int64_t first = oldest + Chart->Range().spanMs;
    if (value >= sbScroll->maximum()) {
        // Back at the right end: follow again.
        SetPaused(false);
        return;
    }
    ScrollTo(first + int64_t(value) * kScrollStepMs);
}

bool THistoryWindow::ExportShownSpan(const QString &path)
{
    const QByteArray csv = HistoryCsv(fRec, Chart->Range());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        fSeam.ShowMessage(this, TMessageKind::Error,
                          QStringLiteral("Cannot write \"%1\". %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

void THistoryWindow::btExportClick()
{
    // What is shown now is what is written, however long the dialog stays open.
    const bool wasPaused = fPaused;
    SetPaused(true);
    const QString path = fSeam.GetSaveFileName(this, fExportDialog);
    if (!path.isEmpty())
        ExportShownSpan(path);
    SetPaused(wasPaused);
}
