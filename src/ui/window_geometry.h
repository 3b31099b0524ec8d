#pragma once
// Where the main window opens: at its intended size where the screen has
// room for it, else at what the screen offers, never below the minimum.

#include <QRect>
#include <QSize>

namespace arkistomo {

/// Room kept for the window's frame and title bar, which are not part of
/// the size given to the window and are not known before it is shown.
inline constexpr QSize WINDOW_FRAME_ALLOWANCE{16, 40};

/// Where the window opens on a screen whose free area (without panels and
/// task bars) is `available`. The size is the wanted one cut to that area
/// less the frame allowance, but never below `minimum`; the top left corner
/// is where the frame goes (as QWidget::move takes it), centring the framed
/// window in the area, or at the area's corner when it is too small.
QRect initial_window_geometry(const QRect& available, const QSize& wanted, const QSize& minimum);

}  // namespace arkistomo
