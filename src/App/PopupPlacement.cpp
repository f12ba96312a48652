#include "App/PopupPlacement.h"

#include <algorithm>

namespace voltari {

namespace {

// Between the panel and the popup, in points.
constexpr int kGap = 4;

// The first coordinate at which `length` fits inside [low, low + span), preferring `wanted`;
// a popup larger than the span starts at `low`.
int clampedStart(int wanted, int length, int low, int span)
{
    return std::max(low, std::min(wanted, low + span - length));
}

} // namespace

QPoint popupPosition(QSize size, QRect anchor, QRect available)
{
    const QRect item = anchor.isEmpty() ? QRect(anchor.topLeft(), QSize(1, 1)) : anchor;
    const QPoint centre = item.center();
    int x = centre.x() - size.width() / 2;
    int y = 0;
    if (item.left() > available.right()) {         // panel on the right edge
        x = item.left() - kGap - size.width();
        y = centre.y() - size.height() / 2;
    } else if (item.right() < available.left()) {  // panel on the left edge
        x = item.right() + 1 + kGap;
        y = centre.y() - size.height() / 2;
    } else if (centre.y() >= available.center().y()) {
        y = item.top() - kGap - size.height();
    } else {
        y = item.bottom() + 1 + kGap;
    }
    return {clampedStart(x, size.width(), available.left(), available.width()),
            clampedStart(y, size.height(), available.top(), available.height())};
}

} // namespace voltari
