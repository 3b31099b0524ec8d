#include "ui/page_scroll_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "window_harness.h"

namespace arkistomo {
namespace {

// A page of a button, a block of given height, a second button and a
// stretching block at the bottom, in a 400 × 300 window. The page's right
// margin (14 px) leaves room for the scroll bar, as the main window's does.
struct Page {
    QWidget window;
    PageScrollArea* area = new PageScrollArea(&window);
    QWidget* page = new QWidget;
    QPushButton* first = new QPushButton(QStringLiteral("Ensimmäinen"));
    QWidget* block = new QWidget;
    QPushButton* second = new QPushButton(QStringLiteral("Toinen"));
    QWidget* stretch = new QWidget;

    explicit Page(int block_height) {
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(14, 14, 14, 14);
        column->addWidget(first);
        block->setFixedHeight(block_height);
        column->addWidget(block);
        column->addWidget(second);
        stretch->setMinimumHeight(40);
        column->addWidget(stretch, 1);
        area->set_page(page);
        (new QVBoxLayout(&window))->addWidget(area);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.resize(400, 300);
        window.show();
        settle();
    }
    QScrollBar* bar() const { return area->verticalScrollBar(); }
    static void settle() { test::process_until([] { return false; }, 60); }
    int in_view(const QWidget* widget) const {
        return widget->mapTo(area->viewport(), QPoint()).y();
    }
    bool focus(QWidget* widget) {
        window.activateWindow();
        test::process_until([this] { return window.isActiveWindow(); }, 2000);
        widget->setFocus(Qt::MouseFocusReason);
        return widget->hasFocus();
    }
};

// Disabling the scan button as a scan started handed the focus on to the
// preview table, and Qt's scroll area scrolled the page to the table.
TEST(PageScrollArea, FocusHandedOnByTheControlItselfMovesNothingButTabDoes) {
    const std::function<void(QPushButton*)> takers[] = {
        [](QPushButton* b) { b->setEnabled(false); },
        [](QPushButton* b) { b->hide(); },
    };
    for (const auto& take_away : takers) {
        Page p(1000);
        if (!p.focus(p.first)) GTEST_SKIP() << "the platform gives no focus";
        take_away(p.first);
        Page::settle();
        EXPECT_TRUE(p.second->hasFocus());
        EXPECT_EQ(p.bar()->value(), 0);
    }
    Page p(1000);
    ASSERT_TRUE(p.focus(p.first));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(p.first, &tab);
    Page::settle();
    EXPECT_TRUE(p.second->hasFocus());
    EXPECT_GT(p.bar()->value(), 0) << "Tab brings the control into view";
    EXPECT_GE(p.in_view(p.second), 0);
    EXPECT_LE(p.in_view(p.second) + p.second->height(), p.area->viewport()->height());
}

TEST(PageScrollArea, TheScrollBarTakesTheRightMarginSoTheRowsKeepTheirWidth) {
    Page p(100);
    ASSERT_FALSE(p.bar()->isVisible());
    const QRect without_bar = p.second->geometry();
    p.block->setFixedHeight(1000);
    Page::settle();
    ASSERT_TRUE(p.bar()->isVisible());
    EXPECT_EQ(p.second->geometry().x(), without_bar.x());
    EXPECT_EQ(p.second->geometry().width(), without_bar.width());
    // The bar sits in the margin, right of the rows.
    EXPECT_GE(p.bar()->mapTo(&p.window, QPoint()).x(),
              p.second->mapTo(&p.window, QPoint(p.second->width(), 0)).x());
    p.block->setFixedHeight(100);
    Page::settle();
    ASSERT_FALSE(p.bar()->isVisible());
    EXPECT_EQ(p.second->geometry(), without_bar);
}

// A row that got shorter below the view's top once shortened the page under
// a view scrolled to its end, and the view jumped to stay inside it.
TEST(PageScrollArea, ThePageKeepsTheViewWhenItsRowsGetShorter) {
    Page p(600);
    p.bar()->setValue(p.bar()->maximum());
    Page::settle();
    const int value = p.bar()->value();
    ASSERT_GT(value, 0);
    const int second_at = p.in_view(p.second);
    p.block->setFixedHeight(300);
    Page::settle();
    EXPECT_EQ(p.bar()->value(), value);
    EXPECT_EQ(p.in_view(p.second), second_at - 300) << "rows below the change move up";
    EXPECT_EQ(p.bar()->maximum(), value) << "the stretching row takes the room";

    // Scrolled back to the top, the page has its own height again.
    p.bar()->setValue(0);
    Page::settle();
    EXPECT_EQ(p.page->height(), p.page->minimumSizeHint().height());
}

// A taller window shows more of the page, as any scrolling page would; the
// page is not held at the old view's length.
TEST(PageScrollArea, AResizedWindowGivesThePageItsOwnHeight) {
    Page p(600);
    p.bar()->setValue(p.bar()->maximum());
    Page::settle();
    p.window.resize(400, 1000);
    Page::settle();
    EXPECT_EQ(p.bar()->maximum(), 0);
    EXPECT_EQ(p.bar()->value(), 0);
}

}  // namespace
}  // namespace arkistomo
