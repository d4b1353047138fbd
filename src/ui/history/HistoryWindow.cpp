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
    if (!fPainted)
        return plot.left();
    // Three pixels before: the trace's bars reach a pixel to the left, and join the column
    // before.
    const int x = int(std::floor(g.TimeX(Shown(), fStaleFrom))) - 3;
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
        update();
    } else if (ahead >= msPerPx) {
        // Less than a pixel's worth of time changes nothing on the chart: the picture moves
        // by whole pixels, and the rest waits for the next refresh. The labels left of the
        // strips stay.
        fShownEnd += std::floor(ahead / msPerPx) * msPerPx;
        QRegion moved(strips);
        moved += g.strip[0].title;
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

void THistoryChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Another width is another scale of time: drawn anew, at the asked end.
    fShownEnd = double(fRange.endMs);
}

void THistoryChart::paintEvent(QPaintEvent *event)
{
    ++fPaints;
    const THistoryGeometry g = LayoutHistoryChart(width(), height());
    QPainter p(this);
    const QRegion &exposed = event->region();
    const QRect strips = Strips(g);
    const QRegion shownStrips = exposed.intersected(strips);
    if (!shownStrips.isEmpty()) {
        // One rectangle as the clip (a move's region is strips, title and axis): Qt fills
        // against a clip of several rectangles span by span.
        const QRect box = shownStrips.boundingRect();
        p.setClipRect(box);
        // Between each plot and its lane, and between the strips: the window's colour.
        QRegion gaps(box);
        for (const THistoryStrip &s : g.strip) {
            gaps -= s.plot;
            gaps -= s.ptt;
        }
        for (const QRect &r : gaps)
            p.fillRect(r, palette().window());
        fPainter.PaintPlots(p, g, fRec, Shown(), box);
        fPainter.PaintBorders(p, g);
        p.setClipping(false);
        // Later reports come at or after the picture's end (the clock runs on), and may change
        // the newest sample before it (thinned into it, or its hold cut short).
        fStaleFrom = fRec.Empty() ? Shown().endMs : std::min(fRec.Newest().monoMs, Shown().endMs);
        fPainted = true;
    }
    for (const QRect &r : exposed - strips)
        p.fillRect(r, palette().window());
    // What lies around the plots, where it is exposed: the labels are drawn only when the
    // window shows them anew, and each time text is laid out once (HistoryChart.h).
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
