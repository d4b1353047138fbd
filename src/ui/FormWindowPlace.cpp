// SPDX-License-Identifier: MIT
// Where the main window stands. The stored Top and Left are the top-left corner of the
// window's frame, read at exit with the frame the window manager gave it; the window opens
// with its frame at that corner again, so it does not creep from run to run by the height of
// its title bar. Where the window would not lie whole on a screen there (a monitor that was
// unplugged, a smaller screen), it goes onto the screen it is most on or nearest to; where
// the screen's area is smaller than the window, the window is cut to it and its client area
// scrolls. On a screen that holds the window at its place nothing of this shows.
#include "ui/TandorMain.h"

#include "core/WindowPlacement.h"
#include "ui/ClientArea.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace {

// A Wayland compositor places every window itself and tells nobody where.
bool PlacedByTheCompositor()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

QMargins TMerrowMainForm::FrameMarginsNow() const
{
    // Once shown, the frame the window system gave the window (none without a window
    // manager); before that, a title bar of the style's height.
    if (isVisible() && windowHandle())
        return windowHandle()->frameMargins();
    return QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

int TMerrowMainForm::MenuBarHeight() const
{
    return menuBar()->sizeHint().height();
}

void TMerrowMainForm::RestoreWindowPlace(const QPoint &storedFrameTopLeft)
{
    fStoredFrameTopLeft = storedFrameTopLeft;
    if (PlacedByTheCompositor())
        return;
    const QMargins frame = FrameMarginsNow();
    PlaceFrameAt(storedFrameTopLeft, QSize(frame.left() + frame.right(),
                                           frame.top() + frame.bottom() + MenuBarHeight()));
    fCheckPlace = true;
}

void TMerrowMainForm::PlaceFrameAt(const QPoint &corner, const QSize &around)
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    const TWindowPlacement placed = PlaceWindow(QRect(corner, DiagramClientSize() + around), areas);
    FitClientArea(placed.frameSize - around);
    fWantedFrameTopLeft = placed.frameTopLeft;
    // Not created yet, the window takes this as its frame's corner; once shown and framed,
    // a move places the frame as well.
    move(placed.frameTopLeft);
}

QPoint TMerrowMainForm::FrameTopLeftToStore() const
{
    if (PlacedByTheCompositor())
        return fStoredFrameTopLeft;
    return frameGeometry().topLeft();
}

void TMerrowMainForm::CheckPlace()
{
    if (!fCheckPlace || !isVisible() || !windowHandle())
        return;
    if (windowHandle()->frameMargins().isNull()) {
        // No frame yet: the window manager frames a new window within moments, and moves it
        // then. Without one, the window has no frame at all.
        if (!fCheckPlaceUntil) {
            fCheckPlaceUntil = new QTimer(this);
            fCheckPlaceUntil->setSingleShot(true);
            connect(fCheckPlaceUntil, &QTimer::timeout, this, [this] { fCheckPlace = false; });
            fCheckPlaceUntil->start(kCheckPlaceTime);
        }
        return;
    }
    // Framed: placed again with the real frame. A window manager that put the client area,
    // not the frame, at the corner is corrected here.
    fCheckPlace = false;
    PlaceFrameAt(fWantedFrameTopLeft, frameGeometry().size() - centralWidget()->size());
}

void TMerrowMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    CheckPlace();
}

void TMerrowMainForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    CheckPlace();
}

void TMerrowMainForm::FitClientArea(const QSize &room)
{
    fClientRoom = room;
    const QSize client = ClientArea->size().expandedTo(DiagramClientSize());
    const bool fits = client.width() <= room.width() && client.height() <= room.height();
    if (fits && !fClientScroll)
        return;
    if (!fClientScroll) {
        // The client area moves into a scroll area that takes its place in the window.
        takeCentralWidget();
        fClientScroll = new QScrollArea(this);
        fClientScroll->setObjectName(QStringLiteral("ClientScroll"));
        fClientScroll->setFrameShape(QFrame::NoFrame);
        fClientScroll->setBackgroundRole(QPalette::Button);
        fClientScroll->setWidget(ClientArea);
        // The diagram paints every pixel of the area itself.
        ClientArea->setAutoFillBackground(false);
        setCentralWidget(fClientScroll);
    }
    fClientScroll->setFixedSize(ClientArea->size().boundedTo(room));
    if (!isVisible())
        layout()->activate();
}
