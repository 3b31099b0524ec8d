#include "ui/page_scroll_area.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <algorithm>

namespace arkistomo {

PageScrollArea::PageScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    QScrollBar* bar = verticalScrollBar();
    // While the handle is dragged the page keeps its length, so the handle
    // stays under the pointer; the room is given back when it is let go.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar] {
        if (!bar->isSliderDown()) keep_view_height();
    });
    connect(bar, &QScrollBar::sliderReleased, this, &PageScrollArea::keep_view_height);
}

void PageScrollArea::set_page(QWidget* page) {
    right_margin_ = page->layout() ? page->layout()->contentsMargins().right() : 0;
    setWidget(page);
    keep_view_height();
}

// Qt's scroll area brings the newly focused control into view whenever
// focus moves on. That is right for Tab, but focus also moves on by itself
// when the focused control is disabled or hidden, and then the page would
// jump although the user touched nothing.
bool PageScrollArea::focusNextPrevChild(bool next) {
    const QWidget* focused = QApplication::focusWidget();
    const bool moved_by_user = focused && focused->isEnabled() && focused->isVisible();
    return moved_by_user ? QScrollArea::focusNextPrevChild(next)
                         : QWidget::focusNextPrevChild(next);
}

bool PageScrollArea::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        give_scroll_bar_the_margin();
        keep_view_height();
    }
    return QScrollArea::viewportEvent(event);
}

// The scroll area watches its page through this filter; the page's lower
// bound is brought up to date before the scroll area sizes the page.
bool PageScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) keep_view_height();
    return QScrollArea::eventFilter(watched, event);
}

// A window resized by the user may show more of the page; there the page
// takes its own height again, as any scrolling page would.
bool PageScrollArea::event(QEvent* event) {
    if (event->type() != QEvent::Resize) return QScrollArea::event(event);
    resizing_ = true;
    const bool handled = QScrollArea::event(event);
    resizing_ = false;
    keep_view_height();
    return handled;
}

// The view is narrower than the area by the width of the scroll bar when
// the bar shows; the page's right margin shrinks by as much, so its rows
// keep their place and width.
void PageScrollArea::give_scroll_bar_the_margin() {
    QLayout* layout = widget() ? widget()->layout() : nullptr;
    if (!layout) return;
    const int bar_width = std::max(0, width() - 2 * frameWidth() - viewport()->width());
    QMargins margins = layout->contentsMargins();
    margins.setRight(std::max(0, right_margin_ - bar_width));
    if (margins != layout->contentsMargins()) layout->setContentsMargins(margins);
}

// The page is at least as tall as its rows need and as the part of it
// scrolled past plus the view, so the scroll position stays valid whatever
// the rows do.
void PageScrollArea::keep_view_height() {
    QWidget* page = widget();
    if (!page) return;
    const int view_bottom = resizing_ ? 0 : verticalScrollBar()->value() + viewport()->height();
    const int lowest = std::max(view_bottom, page->minimumSizeHint().height());
    if (page->minimumHeight() != lowest) page->setMinimumHeight(lowest);
}

}  // namespace arkistomo
