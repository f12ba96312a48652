#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace voltari {

// Where a popup of `size` goes for a tray item at `anchor` (the click point as a 1 × 1 rectangle,
// or the item's geometry), on a screen whose usable area is `available`, all in device-independent
// global coordinates. The popup opens away from the panel: below an anchor in the upper half,
// above one in the lower half, beside one that lies left or right of the usable area (a vertical
// panel), centred on the anchor along the panel, and always inside `available`.
QPoint popupPosition(QSize size, QRect anchor, QRect available);

} // namespace voltari
