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
// the main window's own work. A refresh repaints only what changed: when the range moves on
// by a pixel or more, the strips, the titles and the time axis (the labels left of the strips
// stay); else only the titles and the columns at the right end that new reports changed. The
// shown end follows the asked one in whole pixels' worth of time.
class THistoryChart : public QWidget
{
public:
    THistoryChart(const TLevelRecorder &rec, QWidget *parent);
    // Shows range, and repaints what that changes (see above; nothing when no report came and
    // the picture did not move).
    void SetRange(const THistoryRange &range);
    // The range as asked.
    const THistoryRange &Range() const { return fRange; }
    int Paints() const { return fPaints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The range the picture shows: the asked one, its end held to whole pixels.
    THistoryRange Shown() const;
    // The plots and lanes of both strips, the gaps between them included.
    static QRect Strips(const THistoryGeometry &g);
    // Where reports since the strips were last painted may have changed them: from the newest
    // sample then (a new one cuts its hold) to the right end.
    int StaleFromX(const THistoryGeometry &g) const;

    const TLevelRecorder &fRec;
    THistoryRange fRange;
    double fShownEnd = 0;
    uint64_t fShownChanges = ~uint64_t(0);
    THistoryPainter fPainter;
    bool fPainted = false;
    int64_t fStaleFrom = 0; // the time from which later reports may change the painted strips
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
