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
    // The window manager frames a new window within moments of its showing, and need not move
    // its client area when it does (nothing tells the window then); for a moment after the
    // framing Qt may still report the client area at the frame's origin. So the place is taken
    // once the frame is known and the window has stood still for a step. Looked at every
    // kCheckPlaceStep until kCheckPlaceTime; without a window manager the window never gets a
    // frame.
    const QRect now = geometry();
    const bool framed = !windowHandle()->frameMargins().isNull();
    // Where it was put: only the real frame's size may still move it onto the screen.
    const bool asked = framed && frameGeometry().topLeft() == fWantedFrameTopLeft;
    const bool still = asked || (framed && now == fCheckPlaceLast);
    fCheckPlaceLast = framed ? now : QRect();
    if (!still) {
        if (!fCheckPlaceUntil) {
            fCheckPlaceUntil = new QTimer(this);
            fCheckPlaceUntil->setInterval(kCheckPlaceStep);
            connect(fCheckPlaceUntil, &QTimer::timeout, this, [this] {
                fCheckPlaceTicks += 1;
                CheckPlace();
                if (fCheckPlaceTicks * kCheckPlaceStep >= kCheckPlaceTime)
                    fCheckPlace = false;
                if (!fCheckPlace)
                    fCheckPlaceUntil->stop();
            });
            fCheckPlaceUntil->start();
        }
        return;
    }
    // Framed and still: placed again with the real frame. A window manager that put the client
    // area, not the frame, at the corner is corrected here.
    fCheckPlace = false;
    PlaceFrameAt(fWantedFrameTopLeft, frameGeometry().size() - centralWidget()->size());
}

void TMerrowMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once the show has gone through: a move from within it does not hold.
    if (fCheckPlace)
        QMetaObject::invokeMethod(
            this, [this] { CheckPlace(); }, Qt::QueuedConnection);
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
