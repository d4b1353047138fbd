// SPDX-License-Identifier: MIT
// The level history window: the strip charts of both radios (HistoryChart.h) over the level
// history the main window records, with a choice of span from 10 seconds to 30 minutes, a
// pause, a scroll bar to go back in time, and the export of the shown span as CSV.
//
// It is not modal and it costs nothing while it is not shown: its refresh timer runs only
// while the window is visible, and the main window's receive path never touches it (it only
// records into the ring). While shown and not paused it follows the clock five times a second
// and repaints when the picture would change.
#pragma once

#include "core/LevelRecorder.h"
#include "ui/UserSeam.h"
#include "ui/history/HistoryChart.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>

class QComboBox;
class QPushButton;
class QScrollBar;
class QTimer;

// The chart widget: paints the strips for the window's range.
//
// At the flood the window refreshes five times a second, so a refresh must cost little beside
// the main window's own work. The plots and lanes are kept in a picture of their own: when
// the range moves on, the picture is scrolled by whole pixels and only the columns that came
// into view, and those that reports since the last picture changed, are drawn; the labels
// around the plots are drawn only when the window exposes them. The shown end therefore
// follows the asked one in whole pixels' worth of time.
class THistoryChart : public QWidget
{
public:
    THistoryChart(const TLevelRecorder &rec, QWidget *parent);
    // Shows range, and repaints what that changes: the strips when the picture moves by a
    // pixel or more, else only the current values and the newest columns at the right end
    // (nothing when no report came).
    void SetRange(const THistoryRange &range);
    // The range as asked.
    const THistoryRange &Range() const { return fRange; }
    int Paints() const { return fPaints; }
    // Drops the kept picture of the plots: the next paint draws them whole.
    void Invalidate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The range the picture shows: the asked one, its end held to whole pixels.
    THistoryRange Shown() const;
    // The plots and lanes of both strips, the gaps between each plot and its lane included.
    static QRect Strips(const THistoryGeometry &g);
    // Where reports since the plots were last drawn may have changed them: from the newest
    // sample then (a new one cuts its hold) to the right end.
    int StaleFromX(const THistoryGeometry &g) const;
    // Brings the kept picture to Shown(): moves its ring on, draws what is new.
    void UpdatePlots(const THistoryGeometry &g);
    // The chart's columns x0 to x1 (exclusive) as they lie in the kept picture: piece(x0, x1,
    // dx) for each run of them that lies in one stretch there, at x + dx.
    template <typename TPiece>
    void ForPieces(const THistoryGeometry &g, int x0, int x1, TPiece piece) const;

    const TLevelRecorder &fRec;
    THistoryRange fRange;
    double fShownEnd = 0;
    uint64_t fShownChanges = ~uint64_t(0);
    THistoryPainter fPainter;
    // The kept picture, in the chart's coordinates; only Strips() of it is used, and that as a
    // ring: the plots' column x lies at left + (x - left + fRingOffset) % width there, so that
    // moving the picture on moves no pixel (a scroll would copy all of them at every refresh).
    QPixmap fPlots;
    int fRingOffset = 0;
    bool fPlotsValid = false;
    double fPlotsEnd = 0; // Shown().endMs when they were drawn
    int64_t fPlotsSpan = 0;
    int64_t fPlotsStaleFrom = 0; // the time from which later reports may change them
    uint64_t fPlotsChanges = 0;  // fRec.Changes() then
    uint64_t fPlotsReports = 0;  // fRec.ReportCount() then (a cleared history counts anew)
    int fPaints = 0;
};

class THistoryWindow : public QWidget
{
    Q_OBJECT

public:
    // clock: the monotonic time the recorder's samples are stamped with, in milliseconds.
    using TClock = std::function<int64_t()>;
    THistoryWindow(const TLevelRecorder &rec, TClock clock, TUserSeam &seam,
                   QWidget *parent = nullptr);

    // ---- controls (objectName = the member's name) ------------------------------------
    QComboBox *cmbSpan = nullptr;
    QPushButton *btPause = nullptr;
    QScrollBar *sbScroll = nullptr;
    QPushButton *btExport = nullptr;
    THistoryChart *Chart = nullptr;
    QTimer *tmRefresh = nullptr; // runs only while the window is shown

    bool Paused() const { return fPaused; }
    void SetPaused(bool paused);
    void SetSpan(int64_t spanMs);
    // Shows the span that ends at endMs, and pauses.
    void ScrollTo(int64_t endMs);
    THistoryRange Range() const { return Chart->Range(); }
    // Follows the clock (unless paused) and repaints when the picture would change.
    void Refresh();
    // Writes the samples of the shown span to path as CSV; false (and a message) on failure.
    bool ExportShownSpan(const QString &path);
    void btExportClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void SetRange(const THistoryRange &range);
    void UpdateScrollBar();
    void ScrollBarMoved(int value);

    const TLevelRecorder &fRec;
    TClock fClock;
    TUserSeam &fSeam;
    TFileDialogConfig fExportDialog;
    bool fPaused = false;
    bool fUpdatingScroll = false;
};
