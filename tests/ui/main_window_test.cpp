// The main window driven like a user would: fields filled, buttons
// pressed, the scan run on its worker thread, and what the window shows
// read back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "catalogue/formatting.h"
#include "preview/scan_summary.h"
#include "preview_rows.h"
#include "transfer/move_manifest.h"
#include "ui/column_fitting.h"
#include "ui/preview_table.h"
#include "ui/styles.h"
#include "ui/thumbnail_label.h"
#include "vocabulary/policies.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using test::make_jpeg;
using test::WindowHarness;
using test::write_file;

// EXIF tags for a dated camera photo: make and model become one device name in the table, and the
// original date, 23.06.2024 14:28 with the seconds dropped, files it under 2024/06.
const test::ExifTags kSonyJune = {{"Exif.Image.Make", "SONY"},
                                  {"Exif.Image.Model", "ILCE-6700"},
                                  {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};

// Text of one cell, by row and column index, as the table displays it.
QString row_text(const QTreeView* table, int row, int column) {
    return test::cell(table, row, column);
}

// Reads the row's tag from ROW_TAG_ROLE: an empty string for a row with nothing to flag,
// TAG_DANGER for one that needs attention.
QString row_tag(const QTreeView* table, int row) {
    return test::row_data(table, row, ROW_TAG_ROLE).toString();
}

// Column 0 may hold more than the bare name, so rows are matched by the end of their text; gives
// the first match, or -1 when no row matches.
int row_of(const QTreeView* table, const QString& file_name) {
    for (int i = 0; i < test::row_count(table); ++i)
        if (row_text(table, i, 0).endsWith(file_name)) return i;
    return -1;
}

// The style roles of the three workflow step markers, in step order, as role_of reads them.
std::vector<QString> step_roles(const MainWindowWidgets& ui) {
    return {role_of(ui.steps[0]), role_of(ui.steps[1]), role_of(ui.steps[2])};
}

// A source with a dated Sony photo, a photo without any date and a file
// named as a video that holds no video.
void make_small_source(const WindowHarness& h) {
    // A 320 × 240 image with the dated tags, which later gives the 4:3 thumbnail check its shape.
    make_jpeg(h.src(QStringLiteral("DSC00001.JPG")), 320, 240, kSonyJune);
    // A square image with no tags, so the scan finds no date for it.
    make_jpeg(h.src(QStringLiteral("kuva.jpg")), 300, 300);
    // The bytes are no video, so the scan can read no date from its tags and reports a video
    // metadata issue.
    write_file(h.src(QStringLiteral("loma.mp4")), QByteArray("not really a video"));
}

TEST(MainWindow, StartsAtStepOneWithTheInitialTexts) {
    WindowHarness h;
    const auto& ui = h.ui();
    EXPECT_EQ(h.window().windowTitle(), QStringLiteral("Arkistomo 2.0.1"));
    EXPECT_EQ(h.window().minimumSize(), QSize(1030, 720));
    EXPECT_EQ(ui.status->text(), QStringLiteral("Valitse lähde- ja kohdekansio."));
    EXPECT_EQ(ui.summary->text(), QStringLiteral("Esikatselun yhteenveto näkyy tässä."));
    EXPECT_EQ(ui.health->text(), QStringLiteral("Valmis aloittamaan"));
    EXPECT_EQ(role_of(ui.health), QStringLiteral("health_good"));
    EXPECT_EQ(ui.review_card->text(), QStringLiteral("Valitse kansiot ja jatka tarkistukseen."));
    EXPECT_EQ(ui.details->text(),
              QStringLiteral("Valitse esikatselurivi nähdäksesi tiedoston tiedot."));
    EXPECT_EQ(ui.image->text(),
              QStringLiteral("Valitse esikatselurivi nähdäksesi kuvan tai tiedoston tiedot."));
    // Only step one is active before anything is scanned.
    EXPECT_EQ(step_roles(ui), (std::vector<QString>{"step_active", "step_idle", "step_idle"}));
    EXPECT_EQ(ui.scan->text(), QStringLiteral("1. Seuraava: tarkista kuvat"));
    EXPECT_EQ(ui.run->text(), QStringLiteral("3. Aloita turvallinen kopiointi"));
    EXPECT_EQ(role_of(ui.run), QStringLiteral("primary"));
    EXPECT_TRUE(ui.advanced->isHidden());
    EXPECT_TRUE(ui.utilities->isHidden());
    EXPECT_EQ(ui.advanced_toggle->text(), QStringLiteral("Näytä lisäasetukset ▾"));
    EXPECT_EQ(ui.utilities_toggle->text(), QStringLiteral("Lisätoiminnot ▾"));
    // Every button that needs a preview, a selected row, a report or a move manifest starts
    // disabled.
    for (QPushButton* b :
         {ui.run, ui.cancel, ui.problems, ui.fix_dates, ui.test_run, ui.target_tree, ui.conflicts,
          ui.duplicates, ui.open_destination, ui.html_report, ui.similar, ui.history, ui.resume,
          ui.undo, ui.open_source, ui.open_target})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // These need nothing chosen yet, so they are usable from the start.
    for (QPushButton* b :
         {ui.scan, ui.import_new, ui.header_help, ui.about, ui.update_check, ui.error_report})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    // Files without a date go to the uncertain-date folder by default, and the hint below the box
    // matches that choice.
    EXPECT_EQ(ui.fallback->currentText(), QStringLiteral("Siirrä kansioon Päivämäärä epävarma"));
    EXPECT_EQ(ui.fallback_hint->text(), fallback_hint(FALLBACK_UNCERTAIN));
    EXPECT_EQ(ui.excluded_folders->text(), DEFAULT_EXCLUDED_FOLDERS);
}

TEST(MainWindow, ScanFillsTheTableAndMovesToStepTwo) {
    WindowHarness h;
    make_small_source(h);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    const auto& ui = h.ui();
    const QTreeView* table = ui.table;

    // One row for each of the three files make_small_source writes.
    ASSERT_EQ(test::row_count(table), 3);
    const int sony = row_of(table, QStringLiteral("DSC00001.JPG"));
    const int undated = row_of(table, QStringLiteral("kuva.jpg"));
    const int video = row_of(table, QStringLiteral("loma.mp4"));
    ASSERT_GE(sony, 0);
    EXPECT_EQ(row_text(table, sony, 1), QStringLiteral("Kuva"));
    EXPECT_EQ(row_text(table, sony, 2), QStringLiteral("23.06.2024 14:28"));
    EXPECT_EQ(row_text(table, sony, 3), DATE_SOURCE_EXIF);
    EXPECT_EQ(row_text(table, sony, 4), QStringLiteral("Sony a6700"));
    // The target column shows the folder relative to the destination, with native separators.
    EXPECT_EQ(row_text(table, sony, 5), QDir::toNativeSeparators(QStringLiteral("2024/06")));
    EXPECT_EQ(row_tag(table, sony), QString());
    EXPECT_EQ(row_tag(table, undated), TAG_DANGER);
    // The video row is flagged for its missing date as well as for its unreadable metadata.
    EXPECT_EQ(row_tag(table, video), TAG_DANGER);  // also undated
    EXPECT_TRUE(row_text(table, video, 6).contains(ISSUE_VIDEO_METADATA));
    // ROW_ID_ROLE holds each record's index as text, 0, 1 and 2 in table order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::row_data(table, i, ROW_ID_ROLE).toString(), QString::number(i));

    EXPECT_EQ(ui.status->text(), QStringLiteral("Esikatselu valmis: 3 tiedostoa löydetty."));
    ASSERT_TRUE(h.window().scan_result());
    // The summary is built by the same function from the stored result, so any change to its
    // wording shows up here and in the window alike.
    EXPECT_EQ(ui.summary->text(),
              build_scan_summary(*h.window().scan_result(), QStringLiteral("none")));
    // 100.0 percent is 1000 on the progress bar, ten bar steps for each percent.
    EXPECT_DOUBLE_EQ(h.window().progress(), 100.0);
    EXPECT_EQ(ui.progress->value(), 1000);
    EXPECT_EQ(h.window().workflow_step(), 2);
    EXPECT_EQ(step_roles(ui), (std::vector<QString>{"step_done", "step_active", "step_idle"}));
    EXPECT_EQ(ui.scan->text(), QStringLiteral("Tee uusi esikatselu"));
    EXPECT_FALSE(h.window().busy());
    EXPECT_TRUE(ui.run->isEnabled());
    EXPECT_TRUE(ui.problems->isEnabled());
    EXPECT_TRUE(ui.fix_dates->isEnabled());
    EXPECT_TRUE(ui.test_run->isEnabled());
    EXPECT_TRUE(ui.duplicates->isEnabled());
    EXPECT_TRUE(ui.similar->isEnabled());
    EXPECT_TRUE(ui.open_destination->isEnabled());
    EXPECT_FALSE(ui.cancel->isEnabled());
    // Opening the source file needs a selected row, and no row is selected yet.
    EXPECT_FALSE(ui.open_source->isEnabled());  // no row selected yet
}

TEST(MainWindow, ScanResultFeedsHealthAndReviewCard) {
    WindowHarness h;
    make_small_source(h);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    const auto& ui = h.ui();
    const ScanResult& result = *h.window().scan_result();
    // Issues are summed over every kind in the result; two of the three files have problems, so
    // the total must exceed one.
    std::int64_t issues = 0;
    for (const auto& entry : result.issue_counts) issues += entry.second;
    ASSERT_GT(issues, 1);

    // The header, the problems button and the review card all show this same total.
    EXPECT_EQ(ui.health->text(), QStringLiteral("%1 tarkistettavaa").arg(issues));
    EXPECT_EQ(role_of(ui.health), QStringLiteral("health_warning"));
    EXPECT_EQ(ui.problems->text(), QStringLiteral("Tarkista %1 tiedostoa").arg(issues));
    const QString card = ui.review_card->text();
    // Parts of the card are separated by a bar with two spaces on each side.
    EXPECT_TRUE(card.startsWith(QStringLiteral("3 tiedostoa  |  "))) << card.toStdString();
    EXPECT_TRUE(
        card.contains(QStringLiteral("  |  Kuvat 2  |  Videot 1  |  RAW 0  |  Laitteita 1  |  "
                                     "Tarkistettavaa %1")
                          .arg(issues)))
        << card.toStdString();
    // Only the label is compared, since the free space depends on the disk the test runs on.
    EXPECT_TRUE(card.contains(QStringLiteral("  |  Kohdelevyllä vapaana "))) << card.toStdString();
}

TEST(MainWindow, SelectingARowShowsItsDetailsAndThumbnail) {
    WindowHarness h;
    make_small_source(h);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    const auto& ui = h.ui();
    const int sony = row_of(ui.table, QStringLiteral("DSC00001.JPG"));
    // The click selects the row, which fills the details text and the picture box.
    test::click_row(ui.table, sony);

    const RecordPtr record = h.window().selected_record();
    ASSERT_TRUE(record);
    // One line for each detail; the size comes from format_bytes and the target from the record's
    // folder, written with native separators.
    EXPECT_EQ(
        ui.details->text(),
        QStringLiteral("Kuva: DSC00001.JPG\nPäivämäärä: 23.06.2024 14:28\nLähde: EXIF-kuvauspäivä\n"
                       "Laite: Sony a6700 (Metatieto)\nKoko: %1\nKohde: %2\nMitat: 320 × 240 px")
            .arg(format_bytes(record->size_bytes),
                 QDir::toNativeSeparators(QStringLiteral("2024/06"))));
    EXPECT_TRUE(ui.open_source->isEnabled());
    EXPECT_TRUE(ui.open_target->isEnabled());
    // The 320 × 240 photo, shrunk to fit the picture box, keeps its shape.
    const QPixmap shown = ui.image->pixmap();
    ASSERT_FALSE(shown.isNull());
    // The picture is no larger than 280 × 210 or the box's content area, whichever is larger in
    // each direction.
    EXPECT_LE(shown.width(), std::max(280, ui.image->contentsRect().width()));
    EXPECT_LE(shown.height(), std::max(210, ui.image->contentsRect().height()));
    // A 4:3 picture keeps width × 3 close to height × 4: at 280 × 210 both give 840; the 8 allows
    // for rounding when the size is reduced.
    EXPECT_NEAR(shown.width() * 3, shown.height() * 4, 8);

    ui.open_source->click();
    ui.open_target->click();
    ASSERT_EQ(h.opened().size(), 2u);
    EXPECT_EQ(h.opened()[0], record->source);
    const QString target = QDir(h.destination()).filePath(QStringLiteral("2024/06"));
    EXPECT_EQ(h.opened()[1], QDir::toNativeSeparators(target));
    // Opening the target creates its folder first, even though nothing has been copied there yet.
    EXPECT_TRUE(QFileInfo(target).isDir());  // created although nothing was copied yet
}

// Selecting rows never moves anything under the pointer: the panel's size
// comes from the layout, whatever it shows.
TEST(MainWindow, TheSelectedFilePanelKeepsItsSizeWhateverItShows) {
    WindowHarness h;
    make_small_source(h);
    // A file named as a JPEG whose bytes are no readable image, so the panel has a fourth kind of
    // content to show.
    test::write_file(h.src(QStringLiteral("rikki.jpg")), QByteArray("\xff\xd8 ei kuva"));
    h.window().resize(1340, 900);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    const auto& ui = h.ui();
    QTreeView* table = ui.table;
    auto geometry = [&] {
        // The panel's rectangle and the table's top left corner in the window are compared
        // together, each read through test::settled.
        return test::settled([&] {
            return std::make_pair(ui.selected->geometry(), table->mapTo(&h.window(), QPoint(0, 0)));
        });
    };
    const auto before = geometry();
    // A dated photo, an unreadable video, a broken image and an undated photo each fill the panel
    // differently.
    for (const char* name : {"DSC00001.JPG", "loma.mp4", "rikki.jpg", "kuva.jpg"}) {
        test::click_row(table, row_of(table, QString::fromLatin1(name)));
        EXPECT_EQ(geometry(), before) << name;
    }
}

// With the optional groups closed the window does not scroll: the table
// takes the height the rows above leave.
TEST(MainWindow, ThePreviewTableFillsTheWindowWithoutScrolling) {
    WindowHarness h;
    // Forty dated photos give more rows than the table shows, so its height decides how many fit.
    for (int i = 0; i < 40; ++i)
        make_jpeg(h.src(QStringLiteral("IMG_%1.JPG").arg(i)), 32, 24, kSonyJune);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    auto* body = h.window().findChild<QScrollArea*>(QStringLiteral("body_scroll"));
    ASSERT_NE(body, nullptr);
    QTreeView* table = h.ui().table;
    struct Case { QSize size; int rows; };
    // The table must show at least 11 whole rows at 1340 × 900 and 7 at 1280 × 800.
    for (const Case& c : {Case{{1340, 900}, 11}, Case{{1280, 800}, 7}}) {
        h.window().resize(c.size);
        // The predicate never holds, so events are processed for 100 ms, long enough for the
        // layout to follow the resize.
        test::process_until([] { return false; }, 100);
        EXPECT_EQ(body->verticalScrollBar()->maximum(), 0) << c.size.height();
        // The first row's height divides the viewport into whole rows: a 330-pixel viewport with
        // 28-pixel rows holds 11.
        const int row_height = table->visualRect(table->model()->index(0, 0)).height();
        ASSERT_GT(row_height, 0);
        EXPECT_GE(table->viewport()->height() / row_height, c.rows) << c.size.height();
    }
}

// Drags the right edge of a column heading sideways as the user does.
void drag_column_edge(QHeaderView* header, int column, int by) {
    // The last pixel of the column in viewport coordinates, where a press grabs the heading's edge
    // for resizing.
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    auto send = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF at(x, header->height() / 2);
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    // The move carries no button change of its own, but the left button is still held, which makes
    // it a drag.
    send(QEvent::MouseMove, edge + by, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge + by, Qt::LeftButton, Qt::NoButton);
}

// The columns' own widths add up to more than the table has at the usual
// window sizes; "Huomiot", last, was then only reached by scrolling
// sideways. The columns share the width instead, until the user sizes one.
TEST(MainWindow, ThePreviewColumnsFitTheTableUntilTheUserSizesOne) {
    WindowHarness h;
    make_small_source(h);
    h.window().resize(1340, 900);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    QTreeView* table = h.ui().table;
    QHeaderView* header = table->header();
    // Index of the last column, Huomiot.
    constexpr int ISSUES = 6;
    for (const QSize size : {QSize(1280, 800), QSize(1340, 900)}) {
        h.window().resize(size);
        const int viewport = test::settled([&] { return table->viewport()->width(); });
        // Both windows leave the table less than 1270 pixels, narrower than the columns' own
        // widths would need.
        ASSERT_LT(viewport, 1270) << size.width();
        // A header length equal to the viewport means the columns together fill its width exactly,
        // with nothing to scroll.
        EXPECT_EQ(header->length(), viewport) << size.width();
        const int issues_left = header->sectionViewportPosition(ISSUES);
        EXPECT_GE(issues_left, 0) << size.width();
        // The last column starts inside the view and has room for its full size hint.
        EXPECT_LE(issues_left + header->sectionSizeHint(ISSUES), viewport) << size.width();
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << size.width();
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << size.width();
        // A date cut in the middle loses its year.
        const QString date = row_text(table, row_of(table, QStringLiteral("DSC00001.JPG")), 2);
        // The date column is at least as wide as cell_width_for says its text needs, so the date
        // shows whole.
        EXPECT_GE(table->columnWidth(2), cell_width_for(table, date)) << size.width();
    }
    auto widths = [&] {
        // Only the columns before the last are compared, since the last one's width follows the
        // table's edge.
        std::vector<int> result;  // the last column stretches to the edge
        for (int i = 0; i < ISSUES; ++i) result.push_back(table->columnWidth(i));
        return result;
    };
    // After one column is dragged 60 pixels wider, the widths are the user's and a resize no
    // longer fits them.
    const int fitted = table->columnWidth(0);
    drag_column_edge(header, 0, 60);
    ASSERT_EQ(table->columnWidth(0), fitted + 60);
    const std::vector<int> by_hand = widths();
    for (const QSize size : {QSize(1280, 800), QSize(1340, 900)}) {
        h.window().resize(size);
        test::settled([&] { return table->viewport()->width(); });
        EXPECT_EQ(widths(), by_hand) << size.width();
    }
    // The widths set by hand add up to more than the table has, so the table now scrolls sideways.
    EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);
}

TEST(MainWindow, AVideoRowShowsTextInsteadOfAThumbnail) {
    WindowHarness h;
    make_small_source(h);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    const auto& ui = h.ui();
    test::click_row(ui.table, row_of(ui.table, QStringLiteral("loma.mp4")));
    EXPECT_TRUE(ui.image->pixmap().isNull());
    // A video has no thumbnail, so the box shows text in place of a picture.
    EXPECT_EQ(ui.image->text(), QStringLiteral("Video\n(pikkukuvan näyttöä ei vielä luoda)"));
    EXPECT_TRUE(ui.details->text().startsWith(QStringLiteral("Video: loma.mp4\n")));
    // The details end with the record's issues joined by a semicolon and a space.
    EXPECT_TRUE(ui.details->text().endsWith(
        QStringLiteral("\nHuomiot: ") +
        h.window().selected_record()->issues.join(QStringLiteral("; "))));
}

TEST(MainWindow, SeveralSelectedRowsShowTheFirstInTableOrder) {
    WindowHarness h;
    make_small_source(h);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    QTreeView* table = h.ui().table;
    // Row 2 is selected before row 0, yet the first in table order, row 0, is the one shown, not
    // the one selected last.
    test::select_row(table, 2);
    test::select_row(table, 0);
    ASSERT_EQ(h.window().selected_records().size(), 2u);
    EXPECT_EQ(h.window().selected_record(), h.window().records()[0]);
    EXPECT_TRUE(
        h.ui().details->text().contains(QFileInfo(h.window().records()[0]->source).fileName()));
}

// Finding nothing is no preview to start from: the header warns and the
// status line says what to change.
TEST(MainWindow, AScanThatFindsNoMediaSaysWhyAndIsNotGreen) {
    struct Case {
        const char* name;
        std::function<void(const WindowHarness&)> make;
        bool subfolders;
        QString why;
    };
    // No files at all, only non-media files, and photos only in a subfolder while subfolders are
    // off; each gives its own reason after the same opening.
    const std::vector<Case> cases = {
        {"empty source", [](const WindowHarness&) {}, true,
         QStringLiteral("Lähdekansiossa ei ole yhtään tiedostoa.")},
        {"only other files",
         [](const WindowHarness& h) {
             write_file(h.src(QStringLiteral("muistio.txt")), "x");
             write_file(h.src(QStringLiteral("liitteet/lasku.pdf")), "y");
         },
         true,
         QStringLiteral("Lähdekansiossa on tiedostoja, mutta ei yhtään valituista kuva- tai "
                        "videotyypeistä.")},
        {"photos only in subfolders, subfolders off",
         [](const WindowHarness& h) {
             write_file(h.src(QStringLiteral("muistio.txt")), "x");
             // With subfolders off the photo is not scanned, yet the scan still notices it, hence
             // the advice to turn the option on.
             make_jpeg(h.src(QStringLiteral("2024/kesä/DSC00001.JPG")), 40, 30);
         },
         false,
         QStringLiteral("Kuvia tai videoita on vain alikansioissa – valitse lisäasetuksista “Etsi "
                        "myös alikansioista”.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowHarness h;
        c.make(h);
        h.ui().subfolders->setChecked(c.subfolders);
        h.fill_folders();
        ASSERT_TRUE(h.scan_and_wait());
        EXPECT_EQ(h.ui().status->text(),
                  QStringLiteral("Esikatselu valmis: 0 tiedostoa löydetty. ") + c.why);
        // Progress stays at zero and the run button stays disabled, as there is nothing to copy.
        EXPECT_DOUBLE_EQ(h.window().progress(), 0.0);
        EXPECT_FALSE(h.ui().run->isEnabled());
        EXPECT_EQ(h.ui().health->text(), QStringLiteral("Kuvia tai videoita ei löytynyt"));
        EXPECT_EQ(role_of(h.ui().health), QStringLiteral("health_warning"));
    }
}

TEST(MainWindow, ADroppedPreviewLeavesNoCountOrToolOfItBehind) {
    WindowHarness h;
    make_small_source(h);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    // Before the preview is dropped, the problems button shows a count and the similar-image
    // search is on.
    ASSERT_NE(h.ui().problems->text(), QStringLiteral("Tarkista tiedostot"));
    ASSERT_TRUE(h.ui().similar->isEnabled());

    // Turning subfolders off changes what would be scanned, so the preview is dropped at once.
    h.ui().subfolders->setChecked(false);
    ASSERT_EQ(h.ui().status->text(), QStringLiteral("Asetuksia muutettiin – tee uusi esikatselu."));
    EXPECT_EQ(h.ui().problems->text(), QStringLiteral("Tarkista tiedostot"));
    EXPECT_FALSE(h.ui().problems->isEnabled());
    // The search runs on the preview's files, and there are none left.
    EXPECT_FALSE(h.ui().similar->isEnabled()) << "it would search nothing";
}

TEST(MainWindow, FilledFoldersPointToTheNextStepAlsoAfterARestart) {
    WindowHarness h;
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Valitse lähde- ja kohdekansio."));
    EXPECT_FALSE(h.ui().open_destination->isEnabled());
    const QString chosen =
        QStringLiteral("Kansiot on valittu – jatka painikkeella “1. Seuraava: tarkista kuvat”.");
    h.fill_folders();
    EXPECT_EQ(h.ui().status->text(), chosen);
    EXPECT_TRUE(h.ui().open_destination->isEnabled()) << "opening creates a missing folder";

    // After a restart the window fills the fields again and then reaches the same status; this
    // happens after the window opens, so both checks wait up to five seconds.
    h.restart();
    ASSERT_TRUE(test::process_until([&] { return h.ui().status->text() == chosen; }, 5000))
        << h.ui().status->text().toStdString();
    EXPECT_TRUE(test::process_until([&] { return h.ui().open_destination->isEnabled(); }, 5000));

    // Clearing one field is enough to go back to the first status and disable the destination
    // button.
    h.ui().destination->clear();
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Valitse lähde- ja kohdekansio."));
    EXPECT_FALSE(h.ui().open_destination->isEnabled());
}

TEST(MainWindow, CancellingDuringCollectionLeavesNoPreview) {
    WindowHarness h;
    // Four hundred files in a subfolder give the worker enough to collect that the cancel arrives
    // before the collecting ends.
    for (int i = 0; i < 400; ++i)
        write_file(h.src(QStringLiteral("kansio/kuva_%1.jpg").arg(i)), QByteArray("x"));
    h.fill_folders();
    h.ui().scan->click();
    ASSERT_TRUE(h.window().busy());
    EXPECT_TRUE(h.ui().cancel->isEnabled());
    h.ui().cancel->click();  // before the worker has found its first file
    EXPECT_EQ(
        h.ui().status->text(),
        QStringLiteral("Keskeytystä pyydetty – nykyinen tiedosto viimeistellään turvallisesti."));
    EXPECT_FALSE(h.ui().cancel->isEnabled());
    // wait_idle returns once the worker has ended and the window is no longer busy.
    ASSERT_TRUE(h.wait_idle());

    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Esikatselu keskeytetty turvallisesti."));
    EXPECT_EQ(h.ui().summary->text(),
              QStringLiteral("Esikatselua ei tallennettu, koska skannaus keskeytettiin."));
    EXPECT_EQ(test::row_count(h.ui().table), 0);
    EXPECT_TRUE(h.window().records().empty());
    // A cancelled scan keeps no result, so the window goes back to step one with zero progress.
    EXPECT_FALSE(h.window().scan_result());
    EXPECT_EQ(h.window().workflow_step(), 1);
    EXPECT_DOUBLE_EQ(h.window().progress(), 0.0);
    EXPECT_FALSE(h.ui().run->isEnabled());
    EXPECT_TRUE(h.ui().scan->isEnabled());
    EXPECT_EQ(h.ui().health->text(), QStringLiteral("Valmis aloittamaan"));
}

TEST(MainWindow, OptionsChangedDuringTheScanDropTheResult) {
    WindowHarness h;
    make_small_source(h);
    h.fill_folders();
    h.ui().scan->click();
    // The field is disabled, but a program can still write it.
    h.ui().destination->setText(h.destination() + QStringLiteral("_toinen"));
    ASSERT_TRUE(h.wait_idle());
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("Asetuksia muutettiin skannauksen aikana – tee uusi esikatselu."));
    EXPECT_EQ(test::row_count(h.ui().table), 0);
    EXPECT_FALSE(h.window().scan_result());
    EXPECT_EQ(h.window().workflow_step(), 1);
    EXPECT_FALSE(h.window().busy());
    EXPECT_FALSE(h.ui().run->isEnabled());
}

TEST(MainWindow, ChangingAPlanOptionInvalidatesThePreview) {
    WindowHarness h;
    make_small_source(h);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    const auto& ui = h.ui();

    // Index 0 is the rename policy, as the hint checked below shows; neither it nor only-new nor
    // the move mode changes the plan, so the preview stays at step two.
    ui.duplicate->setCurrentIndex(0);  // same-name policy: not part of the plan
    ui.only_new->setChecked(true);
    ui.move_mode->setChecked(true);
    EXPECT_EQ(h.window().workflow_step(), 2);
    EXPECT_TRUE(ui.run->isEnabled());
    // Move mode changes the run button's text and gives it the warning style.
    EXPECT_EQ(ui.run->text(), QStringLiteral("3. Aloita varmennettu siirto"));
    EXPECT_EQ(role_of(ui.run), QStringLiteral("warning"));
    EXPECT_EQ(ui.duplicate_hint->text(), duplicate_hint(DUPLICATE_RENAME));

    // Index 1 is SHA-256 checking, as the hint below shows; that option is part of the plan, so
    // the whole preview is dropped.
    ui.verify->setCurrentIndex(1);
    EXPECT_EQ(ui.status->text(), QStringLiteral("Asetuksia muutettiin – tee uusi esikatselu."));
    EXPECT_EQ(ui.summary->text(), QStringLiteral("Esikatselu ei ole enää voimassa."));
    EXPECT_EQ(h.window().workflow_step(), 1);
    EXPECT_EQ(step_roles(ui), (std::vector<QString>{"step_active", "step_idle", "step_idle"}));
    EXPECT_EQ(test::row_count(ui.table), 0);
    EXPECT_FALSE(ui.run->isEnabled());
    EXPECT_FALSE(ui.problems->isEnabled());
    EXPECT_EQ(ui.health->text(), QStringLiteral("Valmis aloittamaan"));
    EXPECT_EQ(
        ui.review_card->text(),
        QStringLiteral(
            "Valitse lähdekansio ja kohdekansio. Ohjelma näyttää esikatselun ennen kuin mitään "
            "kopioidaan tai siirretään."));
    EXPECT_EQ(ui.image->text(), QStringLiteral("Kuvien pikkukuva näkyy tässä."));
    EXPECT_EQ(ui.verify_hint->text(), verify_hint(VERIFY_SHA256));

    // Going back to copy mode restores the primary run button.
    ui.copy_mode->setChecked(true);
    EXPECT_EQ(ui.run->text(), QStringLiteral("3. Aloita turvallinen kopiointi"));
    EXPECT_EQ(role_of(ui.run), QStringLiteral("primary"));
}

TEST(MainWindow, BusyDisablesTheSettingsButNotTheHelp) {
    WindowHarness h;
    const auto& ui = h.ui();
    // The operation name is stored and read back through active_operation().
    h.window().set_busy(true, QStringLiteral("scan"));
    EXPECT_EQ(h.window().active_operation(), QStringLiteral("scan"));
    // Every setting and action that could change or start work is disabled while busy.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.source,
                                                      ui.choose_source,
                                                      ui.destination,
                                                      ui.choose_destination,
                                                      ui.copy_mode,
                                                      ui.move_mode,
                                                      ui.subfolders,
                                                      ui.structure,
                                                      ui.month_format,
                                                      ui.device_grouping,
                                                      ui.separate_media,
                                                      ui.default_device,
                                                      ui.alias_editor,
                                                      ui.fallback,
                                                      ui.duplicate,
                                                      ui.rename,
                                                      ui.verify,
                                                      ui.only_new,
                                                      ui.scan,
                                                      ui.import_new,
                                                      ui.profile,
                                                      ui.profile_load,
                                                      ui.profile_save,
                                                      ui.profile_delete,
                                                      ui.advanced_toggle,
                                                      ui.utilities_toggle,
                                                      ui.utilities_help,
                                                      ui.include_images,
                                                      ui.include_raw,
                                                      ui.include_videos,
                                                      ui.include_sidecars,
                                                      ui.excluded_folders,
                                                      ui.similar,
                                                      ui.history,
                                                      ui.resume,
                                                      ui.error_report,
                                                      ui.update_check,
                                                      ui.undo,
                                                      ui.run})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Cancel is the one action that stays usable while busy.
    EXPECT_TRUE(ui.cancel->isEnabled());
    // Help and the about box stay usable while busy.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui.header_help, ui.about, ui.context_help[0],
                                         ui.context_help[3]})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(ui.health->text(), QStringLiteral("Työ käynnissä"));
    EXPECT_EQ(role_of(ui.health), QStringLiteral("health_busy"));

    // Toggles are ignored while busy, so the group stays closed.
    h.window().toggle_advanced();
    EXPECT_FALSE(h.window().advanced_visible());  // toggles wait while busy

    h.window().set_busy(false);
    EXPECT_TRUE(ui.scan->isEnabled());
    EXPECT_FALSE(ui.cancel->isEnabled());
    // Deleting a profile needs a saved profile, and none exists, so it stays off after busy ends.
    EXPECT_FALSE(ui.profile_delete->isEnabled());  // no profiles
    h.window().toggle_advanced();
    EXPECT_FALSE(ui.advanced->isHidden());
    EXPECT_EQ(ui.advanced_toggle->text(), QStringLiteral("Piilota lisäasetukset ▴"));
    h.window().toggle_utilities();
    EXPECT_FALSE(ui.utilities->isHidden());
    EXPECT_EQ(ui.utilities_toggle->text(), QStringLiteral("Piilota lisätoiminnot ▴"));
}

// While the window is busy, what was chosen stays readable on the
// disabled radio buttons and check boxes.
TEST(MainWindow, DisabledChoicesStillShowWhichIsChosen) {
    WindowHarness h;
    h.ui().move_mode->setChecked(true);
    ASSERT_TRUE(h.ui().subfolders->isChecked());
    ASSERT_FALSE(h.ui().only_new->isChecked());
    h.window().set_busy(true, QStringLiteral("scan"));
    // Grabs only the indicator's rectangle as an image, so two buttons can be compared by how
    // their marks look while disabled.
    auto indicator = [](QAbstractButton* button, QStyle::SubElement element) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        QStyleOptionButton option;
        option.initFrom(button);
        return button->grab(button->style()->subElementRect(element, &option, button)).toImage();
    };
    // Move is chosen and copy is not; subfolders is checked and only-new is not, so each pair must
    // look different.
    EXPECT_NE(indicator(h.ui().move_mode, QStyle::SE_RadioButtonIndicator),
              indicator(h.ui().copy_mode, QStyle::SE_RadioButtonIndicator));
    EXPECT_NE(indicator(h.ui().subfolders, QStyle::SE_CheckBoxIndicator),
              indicator(h.ui().only_new, QStyle::SE_CheckBoxIndicator));
    // Busy is cleared before the harness is torn down.
    h.window().set_busy(false);
}

TEST(MainWindow, MissingFoldersStopTheScanWithAWarning) {
    WindowHarness h;
    // With neither folder filled the scan stops before any work begins, leaving a single warning.
    h.ui().scan->click();
    EXPECT_FALSE(h.window().busy());
    ASSERT_EQ(h.dialogs().messages.size(), 1u);
    EXPECT_EQ(h.dialogs().messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(h.dialogs().messages[0].title, APP_TITLE);
    EXPECT_EQ(h.dialogs().messages[0].text,
              QStringLiteral("Valitse sekä lähde- että kohdekansio."));
}

TEST(MainWindow, ADestinationInsideTheSourceIsRefused) {
    WindowHarness h;
    h.ui().source->setText(h.source());
    // A destination inside the source would be scanned as part of the source.
    h.ui().destination->setText(QDir(h.source()).filePath(QStringLiteral("Järjestetyt")));
    h.ui().scan->click();
    EXPECT_FALSE(h.window().busy());
    ASSERT_EQ(h.dialogs().messages.size(), 1u);
    EXPECT_EQ(h.dialogs().messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(h.dialogs().messages[0].text.startsWith(
        QStringLiteral("Kohdekansio on lähdekansion sisällä.")));
}

TEST(MainWindow, ImportWithBothFoldersFilledScansInCopyModeWithOnlyNew) {
    WindowHarness h;
    make_small_source(h);
    h.fill_folders();
    h.ui().move_mode->setChecked(true);
    // With both fields filled, import asks for no folders; it switches to copy mode, checks
    // only-new, opens the advanced group and starts the scan.
    h.ui().import_new->click();
    EXPECT_TRUE(h.dialogs().folder_titles.empty());
    EXPECT_TRUE(h.window().busy());
    EXPECT_TRUE(h.ui().copy_mode->isChecked());
    EXPECT_TRUE(h.ui().only_new->isChecked());
    EXPECT_FALSE(h.ui().advanced->isHidden());
    ASSERT_TRUE(h.wait_idle());
    EXPECT_EQ(test::row_count(h.ui().table), 3);
}

TEST(MainWindow, ImportAsksForMissingFoldersAndStopsOnCancel) {
    WindowHarness h;
    // The first folder dialog returns the source and the second is cancelled.
    h.dialogs().folders = {h.source(), std::nullopt};
    // The cancelled destination stops the import, which leaves the chosen source in its field,
    // only-new unchanged and no scan started.
    h.window().import_new_media();
    EXPECT_EQ(
        h.dialogs().folder_titles,
        (std::vector<QString>{QStringLiteral("Valitse uusien kuvien ja videoiden lähdekansio"),
                              QStringLiteral("Valitse kuva-arkiston kohdekansio")}));
    EXPECT_EQ(h.ui().source->text(), h.source());
    EXPECT_TRUE(h.ui().destination->text().isEmpty());
    EXPECT_FALSE(h.window().busy());
    EXPECT_FALSE(h.ui().only_new->isChecked());
}

TEST(MainWindow, FolderChoosersWriteTheFieldsAndCancelChangesNothing) {
    WindowHarness h;
    // The source dialog returns a folder, and the destination dialog is cancelled and leaves its
    // field empty.
    h.dialogs().folders = {h.source(), std::nullopt};
    h.ui().choose_source->click();
    h.ui().choose_destination->click();
    EXPECT_EQ(h.ui().source->text(), h.source());
    EXPECT_TRUE(h.ui().destination->text().isEmpty());
    EXPECT_EQ(h.dialogs().folder_titles[0],
              QStringLiteral("Valitse kuva- ja videotiedostojen lähdekansio"));
    EXPECT_EQ(h.dialogs().folder_titles[1],
              QStringLiteral("Valitse järjestettyjen tiedostojen kohdekansio"));
}

TEST(MainWindow, AboutAndReportBoxes) {
    WindowHarness h;
    h.ui().about->click();
    // Asking for the last HTML report before any report was made gives a message and opens
    // nothing.
    h.window().open_last_html_report();
    ASSERT_EQ(h.dialogs().messages.size(), 2u);
    EXPECT_EQ(h.dialogs().messages[0].title, APP_TITLE);
    EXPECT_TRUE(h.dialogs().messages[0].text.startsWith(
        QStringLiteral("Arkistomo 2.0.1\n\nPaikallinen Windows-ohjelma kuvien ja videoiden")));
    EXPECT_EQ(h.dialogs().messages[1].text,
              QStringLiteral("HTML-raporttia ei ole vielä tässä istunnossa luotu."));
    EXPECT_TRUE(h.opened().empty());
}

TEST(MainWindow, ContextHelpUsesTheTopicTitle) {
    WindowHarness h;
    h.ui().context_help[1]->click();
    // An unknown topic falls back to the general title and a pointer to the longer help.
    h.window().show_context_help(QStringLiteral("tuntematon"));
    ASSERT_EQ(h.dialogs().messages.size(), 2u);
    EXPECT_EQ(h.dialogs().messages[0].title, QStringLiteral("Kansiorakenne"));
    EXPECT_EQ(h.dialogs().messages[1].title, QStringLiteral("Ohje"));
    EXPECT_EQ(h.dialogs().messages[1].text,
              QStringLiteral("Avaa tarvittaessa laajempi käyttöohje Lisätoiminnot-osiosta."));
}

TEST(MainWindow, UndoButtonFollowsAMoveManifestInTheDestination) {
    WindowHarness h;
    h.fill_folders();
    // One manifest entry in the destination is enough for update_undo_button to enable undo.
    write_move_manifest(
        h.destination(),
        {ManifestEntry{h.src(QStringLiteral("a.jpg")),
                       QDir(h.destination()).filePath(QStringLiteral("a.jpg")), 1, QString()}});
    h.window().update_undo_button();
    EXPECT_TRUE(h.ui().undo->isEnabled());
    // Clearing the destination disables undo, since there is no longer a folder whose manifest
    // could be read.
    h.ui().destination->setText(QString());
    EXPECT_FALSE(h.ui().undo->isEnabled());
}

TEST(MainWindow, TargetsFollowTheCurrentOptions) {
    WindowHarness h;
    MediaRecord record;
    record.media_type = MEDIA_VIDEO;
    record.device_name = QStringLiteral("Sony a6700");
    record.capture_date = LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55);
    h.ui().month_format->setCurrentIndex(1);     // "06 Kesäkuu (suositus)"
    h.ui().device_grouping->setCurrentIndex(2);  // device, then year and month
    h.ui().separate_media->setChecked(true);
    // Device, then year, then month, then the media type's own folder.
    EXPECT_EQ(h.window().build_target_for_record(record),
              QDir::toNativeSeparators(QStringLiteral("Sony a6700/2024/06 Kesäkuu/Videot")));
    // With no date the fallback folder comes first, then device and media type, with no year or
    // month.
    record.capture_date.reset();
    EXPECT_EQ(h.window().build_target_for_record(record),
              QDir::toNativeSeparators(QStringLiteral("Päivämäärä epävarma/Sony a6700/Videot")));
}

TEST(MainWindow, OpenDestinationCreatesTheFolderOrReportsWhyNot) {
    WindowHarness h;
    // An empty destination opens nothing and shows no message.
    h.window().open_destination();  // no destination: nothing happens
    EXPECT_TRUE(h.opened().empty());
    const QString nested = QDir(h.destination()).filePath(QStringLiteral("uusi/kansio"));
    h.ui().destination->setText(nested);
    h.window().open_destination();
    ASSERT_EQ(h.opened().size(), 1u);
    EXPECT_EQ(h.opened()[0], QDir::toNativeSeparators(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());

    const QString blocked = QDir(h.destination()).filePath(QStringLiteral("tiedosto/alla"));
    // A plain file stands where a folder would be needed, so creating the nested folder fails.
    write_file(QDir(h.destination()).filePath(QStringLiteral("tiedosto")), QByteArray("x"));
    h.ui().destination->setText(blocked);
    h.window().open_destination();
    // Nothing more is opened, and the error message gives a reason after its fixed start.
    EXPECT_EQ(h.opened().size(), 1u);
    ASSERT_EQ(h.dialogs().messages.size(), 1u);
    EXPECT_EQ(h.dialogs().messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(
        h.dialogs().messages[0].text.startsWith(QStringLiteral("Kohteen avaaminen epäonnistui: ")));
    EXPECT_GT(h.dialogs().messages[0].text.size(),
              QStringLiteral("Kohteen avaaminen epäonnistui: ").size());
}

TEST(MainWindow, ClosingDuringAScanDoesNotWaitForTheWorker) {
    WindowHarness h;
    for (int i = 0; i < 40; ++i)
        make_jpeg(h.src(QStringLiteral("kuva_%1.jpg").arg(i)), 64, 48, kSonyJune);
    h.fill_folders();
    h.ui().scan->click();
    ASSERT_TRUE(h.window().busy());
    // The event queue is shared with the worker and is held here, so it can still be read after
    // the window is closed.
    const auto queue = h.window().events();
    h.close_window();  // the worker goes on posting into the queue it shares
    // Events are taken until the worker's ScanDone arrives, which shows the worker runs to its end
    // after the window has gone.
    ASSERT_TRUE(test::process_until([&] {
        while (auto event = queue->try_take())
            if (std::holds_alternative<ScanDone>(*event)) return true;
        return false;
    }));
}

}  // namespace
}  // namespace arkistomo
