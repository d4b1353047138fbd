// SPDX-License-Identifier: MIT
#include "core/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace {

// How far a frame is from an area: the less, the better; an overlap counts below any
// distance, the larger overlap the lower.
qint64 Remoteness(const QRect &frame, const QRect &area)
{
    // An overlap scores as minus its area, so any overlap ranks below every distance (which is
    // never negative), and a larger overlap ranks lower.
    const QRect common = frame & area;
    if (!common.isEmpty())
        return -qint64(common.width()) * common.height();
    // The gap on each axis, 0 when the spans overlap; QRect::right() is left + width - 1, so a
    // frame ending at x 99 beside an area starting at x 100 gives dx = 1.
    const qint64 dx = std::max({area.left() - frame.right(), frame.left() - area.right(), 0});
    const qint64 dy = std::max({area.top() - frame.bottom(), frame.top() - area.bottom(), 0});
    return dx * dx + dy * dy;
}

} // namespace

TWindowPlacement PlaceWindow(const QRect &frame, const QList<QRect> &available)
{
    const QRect *nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect &area : available) {
        if (area.contains(frame))
            return {frame.topLeft(), frame.size()};
        const qint64 r = Remoteness(frame, area);
        // Strict less-than: on a tie the earlier area in the list wins.
        if (r < best) {
            best = r;
            nearest = &area;
        }
    }
    // Only an empty list leaves nearest null; the frame is then returned unchanged.
    if (!nearest)
        return {frame.topLeft(), frame.size()};
    const QRect &area = *nearest;
    // Bounding the size first keeps each clamp's upper bound at or above its lower bound; for
    // example, an area at x 0 with width 1920, a width of 800 and a left of 1500 give x = 1120.
    const QSize size = frame.size().boundedTo(area.size());
    const int x = std::clamp(frame.left(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(frame.top(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(x, y), size};
}
