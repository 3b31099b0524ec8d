#pragma once
// The main window's scrolling page. What the user is looking at moves only
// when the user scrolls:
// - Focus handed on by a control that was just disabled or hidden (the scan
//   button as a scan starts, say) does not scroll the page to the control
//   that receives it; Tab and Shift+Tab still bring that control into view.
// - The page's scroll bar takes the place of the page's right margin, so the
//   rows keep their width and do not reflow when the bar comes and goes.
// - The page never gets shorter than the view needs: when what is shown gets
//   shorter, the page's stretching row takes the room, instead of the view
//   jumping to keep inside a shorter page. The page gives that room back as
//   the user scrolls up, and when the window is resized.
// Used on the user-interface thread only.

#include <QScrollArea>

namespace arkistomo {

class PageScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit PageScrollArea(QWidget* parent = nullptr);

    /// Shows the page, which is resized with the view. The right margin of
    /// the page's layout must be at least as wide as the scroll bar.
    void set_page(QWidget* page);

    bool focusNextPrevChild(bool next) override;

protected:
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void give_scroll_bar_the_margin();
    void keep_view_height();

    int right_margin_ = 0;
    bool resizing_ = false;
};

}  // namespace arkistomo
