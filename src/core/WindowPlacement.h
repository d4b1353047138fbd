// SPDX-License-Identifier: MIT
// Where the main window opens. The stored Top and Left are the top-left corner of the window's
// frame (where it was closed). A monitor that was unplugged, or a smaller screen, can leave
// that place off every screen, or the title bar or the bottom buttons out of reach: then the
// window is moved onto the screen it is most on (or nearest to), whole. A screen area smaller
// than the window gets the window cut to the area (its client area scrolls).
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

struct TWindowPlacement
{
    QPoint frameTopLeft; // where the frame's top-left corner goes
    QSize frameSize;     // the frame's size: the wanted one, or the area's where that is smaller
    bool operator==(const TWindowPlacement &) const = default;
};

// frame: the stored corner with the window's frame size; available: each screen's area for
// windows (without panels). A frame that lies whole in one screen's area stays where it is.
TWindowPlacement PlaceWindow(const QRect &frame, const QList<QRect> &available);
