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

void THistoryChart::paintEvent(QPaintEvent *event)
{
    ++fPaints;
    QPainter p(this);
    const THistoryGeometry g = LayoutHistoryChart(width(), height());
    // The plots fill themselves: the window's colour goes only around them.
    QRegion around(event->rect());
    for (const THistoryStrip &s : g.strip)
        around -= s.plot;
    for (const QRect &r : around)
        p.fillRect(r, palette().window());
    fPainter.Paint(p, g, fRec, fRange, event->rect());
}

void THistoryChart::UpdateNewest()
{
    // The current values above the strips, and the columns at the right end where reports
    // that came since the last picture land.
    const THistoryGeometry g = LayoutHistoryChart(width(), height());
    for (const THistoryStrip &s : g.strip) {
        update(s.title);
        update(QRect(s.plot.right() - 2, s.plot.top(), 3, s.ptt.bottom() - s.plot.top() + 1));
    }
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
    const THistoryRange old = Chart->Range();
    const bool moved = old.spanMs != range.spanMs ||
                       // Less than a pixel's worth of time changes nothing on the chart.
                       std::abs(range.endMs - old.endMs) * Chart->width() >= old.spanMs;
    if (moved) {
        Chart->SetRange(range);
        Chart->update();
    } else if (fShownChanges != fRec.Changes()) {
        // Time has not moved the picture by a pixel (a long span): what is new is at its
        // right end, and in the current values.
        Chart->UpdateNewest();
    }
    fShownChanges = fRec.Changes();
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
