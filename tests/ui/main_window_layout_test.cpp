// Nothing on the main window's page moves unless the user moves it: a scan
// starting or ending, the page's scroll bar appearing, videos in the
// preview or a group closing leave the rows where the pointer found them.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

#include "ui/window_geometry.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using test::make_jpeg;
using test::settled;
using test::WindowHarness;

QScrollBar* page_bar(PhotoSorterApp& window) {
    return window.findChild<QScrollArea*>(QStringLiteral("body_scroll"))->verticalScrollBar();
}

// Where a control's top left corner is in the window, as the pointer finds
// it. (A button's width follows its text, which a scan or a toggle changes.)
QPoint in_window(PhotoSorterApp& window, const QWidget* widget) {
    return widget->mapTo(&window, QPoint());
}

// Forty photos without a date and one video that cannot be read: the
// preview has a summary of several lines.
void make_photos_and_a_video(const WindowHarness& h) {
    for (int i = 0; i < 40; ++i) make_jpeg(h.src(QStringLiteral("IMG_%1.JPG").arg(i)), 32, 24);
    test::write_file(h.src(QStringLiteral("loma.mp4")), QByteArray("not really a video"));
}

// A 1340 × 900 window after one scan.
void open_and_scan(WindowHarness& h, bool groups_open) {
    make_photos_and_a_video(h);
    h.window().resize(1340, 900);
    h.fill_folders();
    if (groups_open) {
        h.ui().advanced_toggle->click();
        h.ui().utilities_toggle->click();
    }
    ASSERT_TRUE(h.scan_and_wait());
}

// The scan button, disabled as the scan started, handed the focus on to the
// preview table, and the page scrolled to the table; the rows that hide
// while a scan runs shortened the page under a view scrolled to its end.
// The window opens where it fits: at 1340 × 900 on a large screen, within
// the free area of a 1280 × 800 one, never below its minimum.
TEST(MainWindowLayout, TheWindowOpensWithinTheScreen) {
    const QSize wanted(1340, 900), minimum(1030, 720);
    const struct {
        const char* screen;
        QRect available;
        QRect expected;
    } cases[] = {
        {"1920 × 1080", {0, 0, 1920, 1080}, {282, 70, 1340, 900}},
        {"1280 × 800", {0, 0, 1280, 800}, {0, 0, 1264, 760}},
        {"1280 × 800 with a top panel", {0, 27, 1280, 773}, {0, 27, 1264, 733}},
        {"1366 × 768 to the right", {1920, 0, 1366, 768}, {1925, 0, 1340, 728}},
        {"smaller than the minimum", {0, 0, 1024, 600}, {0, 0, 1030, 720}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(initial_window_geometry(c.available, wanted, minimum), c.expected) << c.screen;

    WindowHarness h;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(h.window().size(), initial_window_geometry(available, wanted, minimum).size());
    EXPECT_EQ(h.window().minimumSize(), minimum);
}

TEST(MainWindowLayout, AScanKeepsThePageWhereTheUserLeftIt) {
    WindowHarness h;
    open_and_scan(h, true);
    h.window().activateWindow();
    ASSERT_TRUE(test::process_until([&] { return h.window().isActiveWindow(); }, 2000));
    QScrollBar* bar = page_bar(h.window());
    ASSERT_GT(settled([&] { return bar->maximum(); }), 0);
    std::vector<int> moves;
    QObject::connect(bar, &QScrollBar::valueChanged, [&](int value) { moves.push_back(value); });
    for (const int where : {bar->maximum(), bar->maximum() / 2}) {
        bar->setValue(where);
        const QPoint scan = settled([&] { return in_window(h.window(), h.ui().scan); });
        moves.clear();
        h.ui().scan->setFocus(Qt::MouseFocusReason);  // as a click gives it
        ASSERT_TRUE(h.scan_and_wait());
        EXPECT_EQ(settled([&] { return bar->value(); }), where);
        EXPECT_TRUE(moves.empty()) << "moved to " << moves.front() << " from " << where;
        EXPECT_EQ(in_window(h.window(), h.ui().scan), scan);
    }
}

TEST(MainWindowLayout, TheRowsKeepTheirWidthWhenThePageScrollBarComesAndGoes) {
    WindowHarness h;
    open_and_scan(h, false);
    QScrollBar* bar = page_bar(h.window());
    auto rows = [&] {
        return std::make_tuple(in_window(h.window(), h.ui().table).x(), h.ui().table->width(),
                               h.ui().review_card->width(), bar->isVisible());
    };
    const auto closed = settled(rows);
    ASSERT_FALSE(std::get<3>(closed));
    h.ui().advanced_toggle->click();
    h.ui().utilities_toggle->click();
    const auto open = settled(rows);
    ASSERT_TRUE(std::get<3>(open)) << "the groups make the page scroll";
    EXPECT_EQ(std::get<0>(open), std::get<0>(closed));
    EXPECT_EQ(std::get<1>(open), std::get<1>(closed));
    EXPECT_EQ(std::get<2>(open), std::get<2>(closed));
    h.ui().advanced_toggle->click();
    h.ui().utilities_toggle->click();
    EXPECT_EQ(settled(rows), closed);
}

// Every text and button of the page, to look for what a user would be
// asked to install.
QStringList visible_texts(PhotoSorterApp& window) {
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window)) texts << label->text();
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisibleTo(&window)) texts << button->text();
    return texts;
}

// Videos are read by the program itself. A preview with tagged videos, on
// a computer where no FFmpeg program can be found, asks the user to
// install nothing, and the action row and the table stand where they stand
// after a preview of photos alone.
TEST(MainWindowLayout, APreviewWithVideosAsksForNothingAndMovesNothing) {
    if (!test::have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    struct Seen {
        QPoint action_row, table;
        QStringList texts;
        QStringList video_dates;
    };
    auto scan = [](bool with_videos) {
        WindowHarness h;
        for (int i = 0; i < 40; ++i) make_jpeg(h.src(QStringLiteral("IMG_%1.JPG").arg(i)), 32, 24);
        if (with_videos) {
            EXPECT_TRUE(test::make_video(h.src(QStringLiteral("VID_0001.mp4")),
                                         {"-metadata", "creation_time=2024-06-23T11:28:55Z"}));
            EXPECT_TRUE(test::make_video(h.src(QStringLiteral("loma.mkv")),
                                         {"-metadata", "creation_time=2023-01-02T10:00:00Z"}));
        }
        h.window().resize(1340, 900);
        h.fill_folders();
        h.ui().advanced_toggle->click();
        const test::EnvironmentScope no_programs("PATH", "");
        EXPECT_TRUE(h.scan_and_wait());
        Seen seen;
        seen.action_row = settled([&] { return in_window(h.window(), h.ui().scan); });
        seen.table = settled([&] { return in_window(h.window(), h.ui().table); });
        seen.texts = visible_texts(h.window());
        for (const auto& record : h.window().records())
            if (record->media_type == MEDIA_VIDEO) seen.video_dates << record->date_source;
        return seen;
    };
    const Seen photos = scan(false);
    const Seen videos = scan(true);
    EXPECT_EQ(videos.video_dates, QStringList({DATE_SOURCE_VIDEO, DATE_SOURCE_VIDEO}))
        << "both videos are dated from their tags";
    for (const QString& text : videos.texts) {
        EXPECT_FALSE(text.contains(QStringLiteral("ffprobe"), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("ffmpeg"), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("asennus"), Qt::CaseInsensitive)) << text.toStdString();
    }
    EXPECT_EQ(videos.action_row, photos.action_row);
    EXPECT_EQ(videos.table, photos.table);
}

// Closing a group once shortened the page under a view scrolled down, and
// the toggle jumped away from the pointer that had just clicked it.
TEST(MainWindowLayout, ClosingAGroupLeavesItsToggleUnderThePointer) {
    struct Case {
        const char* toggle;
        double scrolled;  ///< part of the page's scroll range
    };
    for (const Case& c : {Case{"advanced_toggle", 0.3}, Case{"utilities_toggle", 1.0}}) {
        WindowHarness h;
        open_and_scan(h, true);
        auto* toggle = h.window().findChild<QPushButton*>(QString::fromLatin1(c.toggle));
        QScrollBar* bar = page_bar(h.window());
        bar->setValue(static_cast<int>(settled([&] { return bar->maximum(); }) * c.scrolled));
        const int before = settled([&] { return in_window(h.window(), toggle).y(); });
        ASSERT_GE(before, page_bar(h.window())->mapTo(&h.window(), QPoint()).y()) << c.toggle;
        toggle->click();
        EXPECT_EQ(settled([&] { return in_window(h.window(), toggle).y(); }), before) << c.toggle;
    }
}

// A strip of wrapping text once asked for two lines of height at a guessed
// narrow width; the page then scrolled further than its rows needed, with
// the table stretched past its minimum out of sight.
TEST(MainWindowLayout, WhenThePageMustScrollTheTableIsAtItsMinimum) {
    WindowHarness h;
    open_and_scan(h, false);
    QScrollBar* bar = page_bar(h.window());
    for (const QSize size : {QSize(1280, 720), QSize(1030, 720)}) {
        h.window().resize(size);
        // Six lines of summary do not fit these windows.
        ASSERT_GT(settled([&] { return bar->maximum(); }), 0) << size.height();
        EXPECT_EQ(h.ui().table->height(), h.ui().table->minimumHeight()) << size.height();
    }
}

}  // namespace
}  // namespace arkistomo
