/*
 * Pure arithmetic on rectangles; nothing is moved or resized here.
 */
#include "ui/window_geometry.h"

#include <algorithm>

namespace arkistomo {

QRect initial_window_geometry(const QRect& available, const QSize& wanted, const QSize& minimum) {
    // Example: a 1920×1040 area, wanted 1400×900: room 1904×1000, size 1400×900, framed 1416×940,
    // corner offset (252, 50).
    const QSize room = (available.size() - WINDOW_FRAME_ALLOWANCE).expandedTo(QSize(0, 0));
    const QSize size = wanted.boundedTo(room).expandedTo(minimum);
    const QSize framed = size + WINDOW_FRAME_ALLOWANCE;
    const QPoint corner(available.x() + std::max(0, (available.width() - framed.width()) / 2),
                        available.y() + std::max(0, (available.height() - framed.height()) / 2));
    return QRect(corner, size);
}

}  // namespace arkistomo
