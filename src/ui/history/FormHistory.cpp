// SPDX-License-Identifier: MIT
// The main window's side of the level history: each handled status report and each change of
// the connection goes into the ring, and the View menu opens the window that shows it.
#include "ui/TandorMain.h"

#include "ui/history/HistoryWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <ctime>

namespace {

// Wall-clock milliseconds. The coarse clock is read without a system call and is exact to a
// few milliseconds, far finer than the reports come.
int64_t WallMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What the connection state means for the history.
TLevelEvent ConnectionEvent(tComStates state)
{
    switch (state) {
    case csNotOpened:
        return TLevelEvent::PortClosed;
    case csNotConnected:
        return TLevelEvent::PortOpened;
    case csNoData:
        return TLevelEvent::Silent;
    case csPortError:
        return TLevelEvent::PortError;
    default:
        return TLevelEvent::Connected;
    }
}

} // namespace

void TMerrowMainForm::CreateViewMenu()
{
    mnView = new QMenu(QStringLiteral("&View"), menuBar());
    mnView->setObjectName(QStringLiteral("mnView"));
    // Between File and Help.
    menuBar()->insertMenu(mnHelp ? mnHelp->menuAction() : nullptr, mnView);
    mnLevelHistory = mnView->addAction(QStringLiteral("&Level history..."));
    mnLevelHistory->setObjectName(QStringLiteral("mnLevelHistory"));
    mnLevelHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(mnLevelHistory, &QAction::triggered, this, [this] { mnLevelHistoryClick(); });
}

void TMerrowMainForm::mnLevelHistoryClick()
{
    if (!fHistoryWindow) {
        fHistoryWindow = new THistoryWindow(
            *fLevelHistory, [this] { return int64_t(fClock().count()); }, Seam(), this);
    }
    fHistoryWindow->show();
    fHistoryWindow->raise();
    fHistoryWindow->activateWindow();
}

void TMerrowMainForm::RecordLevels()
{
    TLevelReport r;
    r.levelA = fAudioLvlA;
    r.levelB = fAudioLvlB;
    r.rxA = fRXdetectedA;
    r.rxB = fRXdetectedB;
    r.pttA = fPTTActiveA;
    r.pttB = fPTTActiveB;
    r.detLevelA = SettingsData[Param::DetLevelA].value;
    r.detLevelB = SettingsData[Param::DetLevelB].value;
    fLevelHistory->Record(fClock().count(), WallMs(), r);
}

void TMerrowMainForm::RecordConnection()
{
    const TLevelEvent event = ConnectionEvent(fComState);
    // The port starts closed: that needs no line of its own.
    if (fRecordedConnection < 0 && event == TLevelEvent::PortClosed) {
        fRecordedConnection = int(event);
        return;
    }
    if (int(event) == fRecordedConnection)
        return;
    fRecordedConnection = int(event);
    fLevelHistory->RecordEvent(fClock().count(), WallMs(), event);
}
