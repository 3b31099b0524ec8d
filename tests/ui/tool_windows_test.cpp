// The analysis tools driven from the main window: the buttons of the
// utilities row, the worker events, the texts of the status line and the
// result windows with their buttons.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "catalogue/formatting.h"
#include "ui/styles.h"
#include "vocabulary/policies.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using test::make_jpeg;
using test::WindowHarness;
using test::write_file;

// Capture date for the fixture photos. The conflict setup expects such photos to be planned under
// 2024/06 of the destination, and the similar-image window shows it as 23.06.2024 14:28.
const test::ExifTags kJune = {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};

// Finds a tool window by object name among the main window's children; returns null when that tool
// has opened none, so callers ASSERT before use.
QDialog* tool_window(PhotoSorterApp& window, const char* name) {
    return window.findChild<QDialog*>(QString::fromLatin1(name));
}

template <typename Widget>
Widget* part(QDialog* window, const char* name) {
    // A null window yields null instead of a crash, so a missing window surfaces as a failed
    // ASSERT on the part; a QPointer cleared by deletion converts to null the same way.
    return window ? window->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

// Widths in column order, compared against a vector literal to pin the layout of each result
// table.
std::vector<int> column_widths(const QTreeWidget* tree) {
    std::vector<int> widths;
    for (int i = 0; i < tree->columnCount(); ++i) widths.push_back(tree->columnWidth(i));
    return widths;
}

// Header texts in column order.
QStringList headings(const QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->columnCount(); ++i) out << tree->headerItem()->text(i);
    return out;
}

// Every column text of one row, so a whole row can be compared in a single expectation.
QStringList row(const QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->columnCount(); ++i) out << item->text(i);
    return out;
}

// A scanned preview whose first photo already lies, identical, at its
// planned target, and two photos from different folders that share a name.
void make_conflicting_preview(WindowHarness& h) {
    // Its byte copy is placed at the planned target below, giving one identical finding and one
    // existing target folder.
    make_jpeg(h.src("IMG_0001.JPG"), 320, 240, kJune);
    // The same name in two folders with different picture sizes, so the contents differ. Both plan
    // the same target name and count as two source name clashes, three findings in all with the
    // identical copy.
    make_jpeg(h.src("a/IMG_0002.JPG"), 320, 240, kJune);
    make_jpeg(h.src("b/IMG_0002.JPG"), 300, 200, kJune);
    // The folder is made first because QFile::copy neither creates folders nor overwrites an
    // existing file.
    QDir().mkpath(h.destination() + "/2024/06");
    QFile::copy(h.src("IMG_0001.JPG"), h.destination() + "/2024/06/IMG_0001.JPG");
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    // The counts asserted by the tests using this preview assume exactly these three records.
    ASSERT_EQ(h.window().records().size(), 3u);
    // Shows the utilities row that holds the tool buttons.
    h.window().set_utilities_visible(true);
}

TEST(ConflictTool, ChecksShowsTheWindowAndRemembersTheReport) {
    WindowHarness h;
    make_conflicting_preview(h);
    const auto& ui = h.ui();
    ASSERT_TRUE(ui.conflicts->isEnabled());
    // The click starts the check at once: the busy flag, the operation name and the no-changes
    // notice are set before any worker event is handled.
    ui.conflicts->click();
    EXPECT_TRUE(h.window().busy());
    EXPECT_EQ(h.window().active_operation(), "conflicts");
    EXPECT_EQ(ui.summary->text(), "Tarkistus ei kopioi, siirrä tai poista tiedostoja.");
    // After the worker finishes, the summary sums all three findings and the main window's report
    // button becomes usable.
    ASSERT_TRUE(h.wait_idle());

    EXPECT_EQ(ui.status->text(), "Kohderistiriitojen tarkistus valmis.");
    EXPECT_EQ(ui.summary->text(), "Ristiriitoja: 3. Olemassa olevia kohdekansioita: 1. Tiedostoja ei muutettu.");
    EXPECT_DOUBLE_EQ(h.window().progress(), 100.0);
    EXPECT_TRUE(ui.html_report->isEnabled());

    QDialog* window = tool_window(h.window(), "conflict_window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Kohderistiriidat ennen järjestelyä");
    EXPECT_EQ(window->size(), QSize(1140, 650));
    EXPECT_FALSE(window->isModal());
    QLabel* counts = part<QLabel>(window, "conflict_counts_label");
    ASSERT_TRUE(counts);
    // 1 identical + 0 different + 2 source clashes = 3, matching the summary. The
    // different-contents count stays 0 because the pre-placed copy is byte-identical.
    EXPECT_EQ(counts->text(),
              "Täysin identtiset: 1  |  Samannimiset mutta erilaiset: 0  |  Lähteen nimiristiriidat: 2  |  "
              "Olemassa olevia kohdekansioita: 1");
    EXPECT_TRUE(counts->font().bold());
    EXPECT_EQ(counts->font().pointSize(), 10);
    QLabel* note = part<QLabel>(window, "conflict_note_label");
    ASSERT_TRUE(note);
    EXPECT_EQ(role_of(note), "muted");
    QTreeWidget* table = part<QTreeWidget>(window, "conflict_table");
    ASSERT_TRUE(table);
    EXPECT_EQ(headings(table), QStringList({"Tyyppi", "Lähdetiedosto", "Kohde", "Lisätieto"}));
    EXPECT_EQ(column_widths(table), (std::vector<int>{260, 300, 360, 320}));
    // The name clashes that need a choice stand apart from the identical
    // copies, first and open.
    ASSERT_EQ(table->topLevelItemCount(), 2);
    // Top rows are groups, not findings: the clash group comes first and the identical-copies
    // group second.
    QTreeWidgetItem* clashes = table->topLevelItem(0);
    QTreeWidgetItem* copies = table->topLevelItem(1);
    EXPECT_EQ(clashes->text(0), "Nimiristiriidat, jotka vaativat valinnan: 2");
    EXPECT_TRUE(clashes->isExpanded());
    ASSERT_EQ(clashes->childCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(clashes->child(i)->text(0), "Useampi lähdetiedosto saa saman kohdenimen");
    EXPECT_EQ(copies->text(0), "Identtiset kopiot jo kohteessa: 1");
    EXPECT_FALSE(copies->isExpanded());
    ASSERT_EQ(copies->childCount(), 1);
    // The identical row shows both paths with native separators and gives the SHA-256 match as its
    // reason.
    EXPECT_EQ(row(copies->child(0)),
              QStringList({"Täysin identtinen kohdetiedosto",
                           QDir::toNativeSeparators(h.src("IMG_0001.JPG")),
                           QDir::toNativeSeparators(h.destination() + "/2024/06/IMG_0001.JPG"),
                           "Sama nimi ja sama SHA-256-tarkistussumma"}));
    EXPECT_EQ(role_of(part<QPushButton>(window, "use_safe_button")), "primary");

    // The window's report button and the main window's open the same report.
    QPushButton* report = part<QPushButton>(window, "open_report_button");
    ASSERT_TRUE(report);
    report->click();
    ui.html_report->click();
    // Both clicks land in the harness's list of opened paths; their equality shows that both
    // buttons point at one HTML file.
    ASSERT_EQ(h.opened().size(), 2u);
    EXPECT_TRUE(h.opened()[0].endsWith(".html"));
    EXPECT_EQ(h.opened()[0], h.opened()[1]);
    // Only the reports were added to the destination.
    EXPECT_EQ(QDir(h.destination() + "/2024/06").entryList(QDir::Files), QStringList{"IMG_0001.JPG"});
}

TEST(ConflictTool, RecordsMarkedToSkipAreNotExamined) {
    WindowHarness h;
    make_conflicting_preview(h);
    // Source paths are stored with native separators, hence the conversion before the substring
    // match; only the copy under folder a is marked.
    for (const RecordPtr& record : h.window().records())
        if (record->source.contains(QDir::toNativeSeparators("a/IMG_0002"))) record->excluded_from_run = true;
    h.ui().conflicts->click();
    ASSERT_TRUE(h.wait_idle());
    // With a/IMG_0002 skipped, b/IMG_0002 has no other source sharing its target. Both clash
    // findings vanish and only the identical copy remains: one finding, one existing folder.
    EXPECT_EQ(h.ui().summary->text(), "Ristiriitoja: 1. Olemassa olevia kohdekansioita: 1. Tiedostoja ei muutettu.");
}

// Each action button runs in its own fresh harness, since an action drops the preview and the next
// case needs a new scan.
TEST(ConflictTool, EachActionClosesTheWindowChangesItsOptionAndDropsThePreview) {
    struct Case {
        const char* button;
        QString duplicate_key;
        bool only_new;
        QString rename_key;
        QString status;
    };
    // Per button: the duplicate key, only-new state and rename key expected afterwards, and a
    // status that asks for a new preview.
    const std::vector<Case> cases = {
        {"use_safe_button", DUPLICATE_SHA256, true, RENAME_ORIGINAL,
         "Ristiriita-asetukset muutettiin turvalliseksi. Tee uusi esikatselu."},
        {"preserve_button", DUPLICATE_RENAME, false, RENAME_ORIGINAL,
         "Samannimiset säilytetään numeroimalla. Tee uusi esikatselu."},
        {"add_date_button", DUPLICATE_SIZE, false, RENAME_DATE, "Kohdenimeen lisätään päiväys. Tee uusi esikatselu."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        WindowHarness h;
        make_jpeg(h.src("IMG_0001.JPG"), 320, 240, kJune);
        h.fill_folders();
        // A same-name policy other than every action's own, to see it change.
        h.ui().duplicate->setCurrentText(label_for_key(DUPLICATE_LABELS(), DUPLICATE_SIZE, DUPLICATE_SHA256));
        ASSERT_TRUE(h.scan_and_wait());
        ASSERT_TRUE(h.window().preview_valid());
        // An empty result is enough because the action buttons do not depend on findings; the
        // QPointer clears itself if the click deletes the window.
        QPointer<QDialog> window = h.window().show_conflict_window(ConflictResult{});
        QPushButton* button = part<QPushButton>(window, c.button);
        ASSERT_TRUE(button);
        button->click();
        // Passes whether the click hid the window or deleted it.
        EXPECT_FALSE(window && window->isVisible());
        EXPECT_EQ(h.window().duplicate_policy(), c.duplicate_key);
        EXPECT_EQ(h.ui().only_new->isChecked(), c.only_new);
        EXPECT_EQ(h.window().rename_policy(), c.rename_key);
        EXPECT_EQ(h.ui().status->text(), c.status);
        // The action drops the scanned records and invalidates the preview, so no run can use
        // targets planned under the old options.
        EXPECT_TRUE(h.window().records().empty());
        EXPECT_FALSE(h.window().preview_valid());
    }
}

TEST(ConflictTool, WindowWithoutReportHasNoReportButton) {
    WindowHarness h;
    // A default ConflictResult has no report, so the window offers only its close button.
    QDialog* window = h.window().show_conflict_window(ConflictResult{});
    EXPECT_FALSE(part<QPushButton>(window, "open_report_button"));
    ASSERT_TRUE(part<QPushButton>(window, "close_button"));
    // Guarded because closing may delete the window rather than hide it.
    QPointer<QDialog> guard = window;
    part<QPushButton>(window, "close_button")->click();
    EXPECT_FALSE(guard && guard->isVisible());
}

TEST(DuplicateTool, AsksSearchesAndShowsTheGroups) {
    WindowHarness h;
    make_jpeg(h.src("a/IMG_0001.JPG"), 320, 240, kJune);
    // b/kopio.jpg is a byte copy under another name, so it groups with a/IMG_0001.JPG by checksum;
    // muu.jpg differs in size and stays out.
    QDir().mkpath(h.src("b"));
    QFile::copy(h.src("a/IMG_0001.JPG"), h.src("b/kopio.jpg"));
    make_jpeg(h.src("muu.jpg"), 100, 100, kJune);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    h.window().set_utilities_visible(true);

    // The scripted "no" answers the confirmation, whose text counts the 3 preview files.
    h.dialogs().answers = {false};
    h.ui().duplicates->click();
    ASSERT_EQ(h.dialogs().questions.size(), 1u);
    EXPECT_EQ(h.dialogs().questions[0],
              "Tarkistetaanko 3 esikatselun tiedostoa täysin identtisten kaksoiskappaleiden löytämiseksi?\n\n"
              "Tarkistus laskee SHA-256-tarkistussumman vain saman kokoisille tiedostoille. Isoilla videoilla työ "
              "voi kestää, mutta se ei muuta tai poista mitään.");
    EXPECT_FALSE(h.window().busy());  // "no" starts nothing

    // No scripted answers remain, and an unscripted question is answered yes, so this click starts
    // the search.
    h.ui().duplicates->click();
    EXPECT_EQ(h.window().active_operation(), "duplicates");
    EXPECT_EQ(h.ui().status->text(), "Etsitään täysin identtisiä kaksoiskappaleita…");
    ASSERT_TRUE(h.wait_idle());
    EXPECT_EQ(h.ui().status->text(), "Kaksoiskappaleiden tarkistus valmis.");
    EXPECT_EQ(h.ui().summary->text(), "Täysin identtisiä ryhmiä: 1. Tiedostoja ei muutettu.");
    EXPECT_EQ(h.window().duplicate_groups().size(), 1u);

    QDialog* window = tool_window(h.window(), "duplicate_window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Täysin identtiset kaksoiskappaleet");
    EXPECT_EQ(window->size(), QSize(1140, 630));
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(part<QLabel>(window, "duplicate_found_label")->text(),
              "Löytyi 1 ryhmää ja 2 tiedostoa. Tiedostoja ei ole poistettu tai siirretty.");
    QLabel* report = part<QLabel>(window, "duplicate_report_label");
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->text().startsWith("Raportti: " + QDir::toNativeSeparators(h.destination())));
    EXPECT_TRUE(report->wordWrap());
    QTreeWidget* tree = part<QTreeWidget>(window, "duplicate_tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(headings(tree), QStringList({"Ryhmä / tiedosto", "Polku", "Koko", "SHA-256"}));
    EXPECT_EQ(column_widths(tree), (std::vector<int>{180, 620, 110, 200}));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // Expected texts are built from the stored group, so the test does not depend on the actual
    // file size or checksum.
    const DuplicateGroup& group = h.window().duplicate_groups()[0];
    QTreeWidgetItem* top = tree->topLevelItem(0);
    // A group row shows the size and the first 16 characters of the digest with an ellipsis;
    // member rows show the full digest.
    EXPECT_EQ(row(top), QStringList({"Ryhmä 1 (2 tiedostoa)", "", format_bytes(group.size_bytes),
                                     group.digest.left(16) + "…"}));
    EXPECT_TRUE(top->isExpanded());  // few groups open at once
    ASSERT_EQ(top->childCount(), 2);
    // Members in the preview's order, which is the order the folders were listed in.
    const int copy = top->child(0)->text(0) == "kopio.jpg" ? 0 : 1;
    EXPECT_EQ(row(top->child(copy)), QStringList({"kopio.jpg", QDir::toNativeSeparators(h.src("b/kopio.jpg")),
                                                  format_bytes(group.size_bytes), group.digest}));
    EXPECT_EQ(top->child(1 - copy)->text(0), "IMG_0001.JPG");
    EXPECT_EQ(window->findChildren<QPushButton*>().size(),
              1);  // closed with the window's own control

    // A new preview drops the groups of the old one.
    h.window().invalidate_preview("uusi");
    EXPECT_TRUE(h.window().duplicate_groups().empty());
}

// Kinds of finding mixed in the order found come out sorted: the real
// clashes by weight, the identical copies apart and last.
TEST(ConflictTool, WindowSortsClashesByKindAndSetsIdenticalCopiesApart) {
    WindowHarness h;
    ConflictResult result;
    // Six findings in arrival order. Each source path is "/l/" plus its index, read before the
    // push, so the expected order can name items by position.
    for (const QString& kind : {CONFLICT_IDENTICAL, CONFLICT_SOURCE_COLLISION, CONFLICT_IDENTICAL,
                                CONFLICT_DIFFERENT, CONFLICT_COMPARE_FAILED, CONFLICT_DIFFERENT})
        result.items.push_back({kind, "/l/" + QString::number(result.items.size()), "/k/x", ""});
    QDialog* window = h.window().show_conflict_window(result);
    QTreeWidget* table = part<QTreeWidget>(window, "conflict_table");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->topLevelItemCount(), 2);
    QStringList clashes;
    for (int i = 0; i < table->topLevelItem(0)->childCount(); ++i)
        clashes << table->topLevelItem(0)->child(i)->text(0) + " " +
                       table->topLevelItem(0)->child(i)->text(1);
    // Expected order: the two different-content clashes (3, then 5, arrival order kept within a
    // kind), then the failed comparison (4), then the source clash (1). The identical copies 0 and
    // 2 go to the second group in arrival order.
    EXPECT_EQ(clashes, QStringList({CONFLICT_DIFFERENT + " /l/3", CONFLICT_DIFFERENT + " /l/5",
                                    CONFLICT_COMPARE_FAILED + " /l/4",
                                    CONFLICT_SOURCE_COLLISION + " /l/1"}));
    EXPECT_EQ(table->topLevelItem(1)->text(0), "Identtiset kopiot jo kohteessa: 2");
    EXPECT_EQ(table->topLevelItem(1)->child(0)->text(1), "/l/0");
    EXPECT_EQ(table->topLevelItem(1)->child(1)->text(1), "/l/2");

    // Only identical copies: they are all there is, and open.
    ConflictResult harmless;
    harmless.items.push_back({CONFLICT_IDENTICAL, "/l/a", "/k/a", ""});
    // With no clashes the identical group is the only top row and opens expanded, unlike when it
    // sits below clashes.
    QTreeWidget* only =
        part<QTreeWidget>(h.window().show_conflict_window(harmless), "conflict_table");
    ASSERT_EQ(only->topLevelItemCount(), 1);
    EXPECT_TRUE(only->topLevelItem(0)->isExpanded());
}

// Up to fifty groups open expanded; more stay closed.
TEST(DuplicateTool, GroupsOpenExpandedUpToFifty) {
    WindowHarness h;
    // 50 is the largest count that still opens every group; at 51 every row is checked to be
    // closed.
    for (int count : {50, 51}) {
        DuplicateResult result;
        for (int g = 0; g < count; ++g)
            result.groups.push_back(
                {QString(64, 'a'), 10, {QString("/x/%1.jpg").arg(g), QString("/y/%1.jpg").arg(g)}});
        QTreeWidget* tree =
            part<QTreeWidget>(h.window().show_duplicate_window(result), "duplicate_tree");
        ASSERT_EQ(tree->topLevelItemCount(), count);
        for (int g = 0; g < count; ++g)
            EXPECT_EQ(tree->topLevelItem(g)->isExpanded(), count <= 50) << count;
    }
}

// The copies of a chosen group are left out of this run through the same
// exclusion as "Ohita nämä tällä kertaa": the same question, the same
// status, the preview still valid; a real copy run then files only the
// group's first file in preview order.
TEST(DuplicateTool, LeavingCopiesOutKeepsTheFirstOfEachSelectedGroup) {
    WindowHarness h;
    // Byte-identical files in folders a, b and c form one group of three; muu.jpg and its copy in
    // d form a second group of two.
    make_jpeg(h.src("a/IMG_0001.JPG"), 320, 240, kJune);
    QDir().mkpath(h.src("b"));
    QDir().mkpath(h.src("c"));
    QFile::copy(h.src("a/IMG_0001.JPG"), h.src("b/kopio.jpg"));
    QFile::copy(h.src("a/IMG_0001.JPG"), h.src("c/toinen_kopio.jpg"));
    make_jpeg(h.src("d/muu.jpg"), 100, 100, kJune);
    QFile::copy(h.src("d/muu.jpg"), h.src("d/muu_kopio.jpg"));
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    h.window().set_utilities_visible(true);
    h.dialogs().answers = {true};
    h.ui().duplicates->click();
    ASSERT_TRUE(h.wait_idle());
    QDialog* window = tool_window(h.window(), "duplicate_window");
    ASSERT_TRUE(window);
    QTreeWidget* tree = part<QTreeWidget>(window, "duplicate_tree");
    QPushButton* exclude = part<QPushButton>(window, "exclude_copies_button");
    ASSERT_TRUE(tree && exclude);
    EXPECT_EQ(exclude->text(), "Ohita valittujen ryhmien kopiot tällä kertaa");
    ASSERT_EQ(tree->topLevelItemCount(), 2);

    h.dialogs().messages.clear();
    // With no selection the button only shows a message.
    exclude->click();  // nothing selected
    ASSERT_EQ(h.dialogs().messages.size(), 1u);
    EXPECT_EQ(h.dialogs().messages[0].text, "Valitse ensin ryhmiä.");

    // The group of three, chosen through one of its files.
    QTreeWidgetItem* three =
        tree->topLevelItem(0)->childCount() == 3 ? tree->topLevelItem(0) : tree->topLevelItem(1);
    // Selecting one member chooses its whole group; the question below counts the group's two
    // files besides the one kept.
    three->child(2)->setSelected(true);
    h.dialogs().questions.clear();
    // Answering no must leave every record included.
    h.dialogs().answers = {false};
    exclude->click();
    ASSERT_EQ(h.dialogs().questions.size(), 1u);
    EXPECT_EQ(h.dialogs().questions[0], "Ohitetaanko 2 tiedostoa vain tässä ajossa?");
    for (const RecordPtr& record : h.window().records()) EXPECT_FALSE(record->excluded_from_run);

    h.dialogs().answers = {true};
    // Answering yes marks the copies through the per-run exclusion. The preview signature survives
    // and the run button stays enabled, so no new scan is needed.
    exclude->click();
    EXPECT_EQ(h.ui().status->text(),
              "2 tiedostoa ohitetaan tässä järjestelyajossa käyttäjän pyynnöstä.");
    EXPECT_TRUE(h.window().preview_signature().has_value());
    EXPECT_TRUE(h.ui().run->isEnabled());

    // The first of the three in the preview's order (the order the folders
    // were listed in) is the one kept.
    const QStringList copies{"IMG_0001.JPG", "kopio.jpg", "toinen_kopio.jpg"};
    QString kept;
    // Walks records in preview order: the first of the three names met is the kept one. Each other
    // copy must be excluded, while the unselected pair muu.jpg and muu_kopio.jpg stay included.
    for (const RecordPtr& record : h.window().records()) {
        const QString name = QFileInfo(record->source).fileName();
        if (kept.isEmpty() && copies.contains(name)) kept = name;
        EXPECT_EQ(record->excluded_from_run, copies.contains(name) && name != kept)
            << name.toStdString();
    }
    // Confirms the run; filed names are then gathered from every subfolder under 2024 and compared
    // sorted, since the folder layout is not what is tested.
    h.dialogs().answers = {true};
    h.ui().run->click();
    ASSERT_TRUE(h.wait_idle());
    QStringList filed;
    QDirIterator it(h.destination() + "/2024", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) filed << QFileInfo(it.next()).fileName();
    filed.sort();
    QStringList expected{kept, "muu.jpg", "muu_kopio.jpg"};
    expected.sort();
    // Both files of the unselected group are filed; of the three copies, only the kept one is.
    EXPECT_EQ(filed, expected);
}

TEST(DuplicateTool, WindowTellsOfUnreadableFilesAndLeavesOutAMissingReport) {
    WindowHarness h;
    DuplicateResult result;
    // A hand-made group of three with one read failure and no report path.
    result.groups.push_back({QString(64, 'a'), 10, {"/x/a.jpg", "/y/a.jpg", "/z/a.jpg"}});
    result.failures = {"b.jpg: Permission denied"};
    QDialog* window = h.window().show_duplicate_window(result);
    EXPECT_EQ(part<QLabel>(window, "duplicate_found_label")->text(),
              "Löytyi 1 ryhmää ja 3 tiedostoa. Tiedostoja ei ole poistettu tai siirretty. "
              "1 tiedostoa ei voitu lukea.");
    // Without a report path the report label is left out entirely rather than shown empty.
    EXPECT_FALSE(part<QLabel>(window, "duplicate_report_label"));
    EXPECT_EQ(part<QTreeWidget>(window, "duplicate_tree")->topLevelItem(0)->text(0), "Ryhmä 1 (3 tiedostoa)");
}

// Two copies of one photo, another photo, a broken JPEG, a GIF and a video.
void make_similar_preview(WindowHarness& h) {
    // kuva.jpg and its byte copy form the one similar group. rikki.jpg and video.mp4 hold only
    // text, and rikki.jpg alone later appears as a failed analysis.
    make_jpeg(h.src("kuva.jpg"), 640, 480, kJune);
    QFile::copy(h.src("kuva.jpg"), h.src("kopio.jpg"));
    // A 300x500 black picture whose top-left 150x250 quarter is white, so it does not group with
    // kuva.jpg.
    QImage other(300, 500, QImage::Format_RGB32);
    other.fill(Qt::black);
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 150; ++x) other.setPixel(x, y, qRgb(255, 255, 255));
    test::write_image(h.src("toinen.jpg"), other, "JPEG", kJune);
    write_file(h.src("rikki.jpg"), "no picture here");
    // make_png output saved under a .gif name.
    test::make_png(h.src("liike.gif"), 640, 480);
    write_file(h.src("video.mp4"), "not a video");
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    h.window().set_utilities_visible(true);
}

TEST(SimilarTool, FindsCopiesAndOpensTheSelectedFile) {
    WindowHarness h;
    make_similar_preview(h);
    ASSERT_TRUE(h.ui().similar->isEnabled());
    h.ui().similar->click();
    EXPECT_EQ(h.window().active_operation(), "similar");
    // The status is set when the search starts, before any progress event.
    EXPECT_EQ(h.ui().status->text(), "Etsitään lähes samoja kuvia…");
    ASSERT_TRUE(h.wait_idle());
    EXPECT_EQ(h.ui().status->text(), "Lähes saman kuvan tarkistus valmis.");
    EXPECT_DOUBLE_EQ(h.window().progress(), 100.0);

    QDialog* window = tool_window(h.window(), "similar_window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Mahdollisesti lähes samat kuvat");
    EXPECT_EQ(window->size(), QSize(1180, 650));
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(part<QLabel>(window, "similar_found_label")->text(),
              "Löytyi 1 mahdollista ryhmää. Tiedostoja ei ole poistettu, siirretty tai muutettu. Vertailu on "
              "suuntaa-antava ja sopii tarkistuksen avuksi.");
    QLabel* failures = part<QLabel>(window, "similar_failures_label");
    ASSERT_TRUE(failures);
    // Of the scanned images, only rikki.jpg counts as an analysis failure.
    EXPECT_EQ(failures->text(), "1 kuvaa ei voitu analysoida.");
    EXPECT_EQ(role_of(failures), "muted");

    QTreeWidget* tree = part<QTreeWidget>(window, "similar_tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(headings(tree), QStringList({"Ryhmä / tiedosto", "Polku", "Päivämäärä", "Laite", "Kuvajälki"}));
    EXPECT_EQ(column_widths(tree), (std::vector<int>{210, 590, 130, 170, 110}));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    EXPECT_EQ(row(top), QStringList({"Ryhmä 1 (2 kuvaa)", "", "", "", ""}));
    EXPECT_TRUE(top->isExpanded());  // few groups open at once
    ASSERT_EQ(top->childCount(), 2);
    QStringList names{top->child(0)->text(0), top->child(1)->text(0)};
    names.sort();
    EXPECT_EQ(names, QStringList({"kopio.jpg", "kuva.jpg"}));
    for (int i = 0; i < 2; ++i) {
        // Both members show kJune's date without seconds, the unknown-device text, and a
        // difference of 0 out of 64 as byte copies.
        EXPECT_EQ(top->child(i)->text(2), "23.06.2024 14:28");
        EXPECT_EQ(top->child(i)->text(3), UNKNOWN_DEVICE);
        EXPECT_EQ(top->child(i)->text(4), "ero 0/64");
    }

    // The images that could not be analysed, by their full paths.
    auto* failed = part<QPlainTextEdit>(window, "similar_failures_list");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->toPlainText(), QDir::toNativeSeparators(h.src("rikki.jpg")));
    EXPECT_TRUE(failed->isReadOnly());

    QPushButton* open = part<QPushButton>(window, "open_selected_button");
    ASSERT_TRUE(open);
    // With nothing selected, the button opens nothing.
    open->click();  // nothing selected
    EXPECT_TRUE(h.opened().empty());
    // A group row stands for its first file.
    top->setSelected(true);
    // The move from a group row to its first file happens while events are processed, so they are
    // flushed before checking.
    QCoreApplication::processEvents();
    EXPECT_FALSE(top->isSelected());
    EXPECT_TRUE(top->child(0)->isSelected());
    open->click();
    ASSERT_EQ(h.opened().size(), 1u);
    // Opening uses the path in column 1 of the selected file row.
    EXPECT_EQ(h.opened()[0], top->child(0)->text(1));
    tree->clearSelection();
    top->child(1)->setSelected(true);
    open->click();
    ASSERT_EQ(h.opened().size(), 2u);
    EXPECT_EQ(h.opened()[1], top->child(1)->text(1));
}

TEST(SimilarTool, WithoutImagesTheUserIsToldSo) {
    WindowHarness h;
    // Only a RAW file and a video are scanned, so the preview has records but no images.
    write_file(h.src("IMG_20240623_142855.cr2"), "raw");
    write_file(h.src("VID_20240623_142855.mp4"), "video");
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    ASSERT_FALSE(h.window().records().empty());
    // Called directly; it shows an information message and starts no operation.
    h.window().find_similar_images();
    EXPECT_FALSE(h.window().busy());
    ASSERT_EQ(h.dialogs().messages.size(), 1u);
    EXPECT_EQ(h.dialogs().messages[0].kind, MessageKind::Information);
    EXPECT_EQ(h.dialogs().messages[0].text,
              "Esikatselussa ei ole kuvia, joille lähes saman kuvan tarkistus voidaan tehdä.");
}

// Image records for files that do not exist under folder, with native separators like scanned
// paths. Each fails analysis, which makes large previews cheap and the failure total countable.
RecordList missing_images(const QString& folder, int count) {
    RecordList records;
    for (int i = 0; i < count; ++i) {
        auto r = std::make_shared<MediaRecord>();
        r->source = QDir::toNativeSeparators(QDir(folder).filePath(QString("puuttuu_%1.jpg").arg(i)));
        r->media_type = MEDIA_IMAGE;
        records.push_back(r);
    }
    return records;
}

TEST(SimilarTool, MoreThanTheLimitAsksAndTakesTheFirstOnes) {
    WindowHarness h;
    // 8001 is one more than the limit of 8000 named in the question.
    h.window().records() = missing_images(h.source(), 8001);
    h.dialogs().answers = {false};
    h.window().find_similar_images();
    ASSERT_EQ(h.dialogs().questions.size(), 1u);
    EXPECT_EQ(h.dialogs().questions[0],
              "Lähes saman kuvan tarkistus voi olla hidas. Tarkistetaan ensimmäiset 8 000 kuvaa 8 001 "
              "kuvasta?\n\nTiedostoja ei muuteta.");
    EXPECT_FALSE(h.window().busy());

    // After yes, only the first 8000 are analysed. All of them fail, so a failure count of 8 000
    // shows the 8001st was left out; numbers use a space as thousands separator.
    h.window().find_similar_images();  // unscripted: yes
    ASSERT_TRUE(h.wait_idle(120000));
    QDialog* window = tool_window(h.window(), "similar_window");
    ASSERT_TRUE(window);
    EXPECT_EQ(part<QLabel>(window, "similar_failures_label")->text(), "8 000 kuvaa ei voitu analysoida.");

    // Exactly the limit is taken without a question.
    WindowHarness exact;
    // At exactly 8000 no question is asked and the search starts at once; it is then cancelled and
    // waited out so the harness ends idle.
    exact.window().records() = missing_images(exact.source(), 8000);
    exact.dialogs().answers = {false};
    exact.window().find_similar_images();
    EXPECT_TRUE(exact.dialogs().questions.empty());
    EXPECT_TRUE(exact.window().busy());
    exact.window().request_cancel();
    ASSERT_TRUE(exact.wait_idle(120000));
}

TEST(SimilarTool, CancellingShowsAnEmptyResult) {
    WindowHarness h;
    // Cancelling right after the start still ends with the result window, showing zero groups, and
    // a cancelled status.
    h.window().records() = missing_images(h.source(), 5000);
    h.window().find_similar_images();
    h.window().request_cancel();
    ASSERT_TRUE(h.wait_idle(120000));
    EXPECT_EQ(h.ui().status->text(), "Lähes saman kuvan tarkistus keskeytettiin.");
    QDialog* window = tool_window(h.window(), "similar_window");
    ASSERT_TRUE(window);
    EXPECT_TRUE(part<QLabel>(window, "similar_found_label")->text().startsWith("Löytyi 0 mahdollista ryhmää."));
    EXPECT_EQ(part<QTreeWidget>(window, "similar_tree")->topLevelItemCount(), 0);
}

TEST(ToolEvents, ProgressAndFailuresReachTheStatusLine) {
    WindowHarness h;
    struct Case {
        const char* name;
        // Each case posts one event to the window. Conflict and duplicate events go through
        // events(); similar ones go through tool_events().
        std::function<void(PhotoSorterApp&)> post;
        double progress;
        QString status;
        QString summary;  // empty: unchanged
    };
    // Progress is done/total as a percent: 5/20 and 1000/4000 both give 25. A total of 0 counts as
    // finished (100) for conflict and duplicate progress but as 0 for similar progress, which also
    // leaves the summary unchanged.
    const std::vector<Case> cases = {
        {"conflict progress", [](PhotoSorterApp& w) { w.events()->post(ConflictProgress{5, 20, 1234}); }, 25.0,
         "Tarkistetaan kohderistiriitoja: 5/20", "Löytyneet ristiriidat: 1 234"},
        {"conflict progress of nothing", [](PhotoSorterApp& w) { w.events()->post(ConflictProgress{0, 0, 0}); },
         100.0, "Tarkistetaan kohderistiriitoja: 0/0", "Löytyneet ristiriidat: 0"},
        {"duplicate progress", [](PhotoSorterApp& w) { w.events()->post(DuplicateProgress{1000, 4000, 1000}); },
         25.0, "Tarkistetaan kaksoiskappaleita: 1 000/4 000", "Tarkistussummia laskettu: 1 000"},
        {"duplicate progress of nothing", [](PhotoSorterApp& w) { w.events()->post(DuplicateProgress{0, 0, 0}); },
         100.0, "Tarkistetaan kaksoiskappaleita: 0/0", "Tarkistussummia laskettu: 0"},
        {"similar progress", [](PhotoSorterApp& w) { w.tool_events()->post(SimilarProgress{25, 100}); }, 25.0,
         "Verrataan kuvia: 25/100", ""},
        {"similar progress of nothing", [](PhotoSorterApp& w) { w.tool_events()->post(SimilarProgress{0, 0}); },
         0.0, "Verrataan kuvia: 0/0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts busy under a placeholder operation with a known summary, so an
        // unchanged summary can be detected.
        h.window().set_busy(true, "x");
        h.ui().summary->setText("ennallaan");
        c.post(h.window());
        // Events are handled asynchronously, so the status is polled for up to 5 seconds before
        // the other values are read.
        ASSERT_TRUE(test::process_until([&] { return h.ui().status->text() == c.status; }, 5000));
        EXPECT_DOUBLE_EQ(h.window().progress(), c.progress);
        EXPECT_EQ(h.ui().summary->text(), c.summary.isEmpty() ? QString("ennallaan") : c.summary);
        EXPECT_TRUE(h.window().busy());  // progress never ends the operation
    }

    // An error event does end the operation: busy clears, and the status line and the error dialog
    // share one text built from the event's message.
    h.window().set_busy(true, "similar");
    h.window().tool_events()->post(SimilarError{"levy katosi"});
    ASSERT_TRUE(test::process_until([&] { return !h.window().busy(); }, 5000));
    const QString text = "Lähes saman kuvan tarkistus epäonnistui: levy katosi";
    EXPECT_EQ(h.ui().status->text(), text);
    ASSERT_FALSE(h.dialogs().messages.empty());
    EXPECT_EQ(h.dialogs().messages.back().kind, MessageKind::Error);
    EXPECT_EQ(h.dialogs().messages.back().text, text);
}

}  // namespace
}  // namespace arkistomo
