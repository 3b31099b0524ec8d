// The whole job in the window: a verified copy or move started from the
// preview, its result, undo, the run history and resuming after a restart.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <nlohmann/json.hpp>

#include "preview_rows.h"
#include "storage/atomic_json.h"
#include "transfer/move_manifest.h"
#include "transfer/resume_plan.h"
#include "transfer/run_history.h"
#include "transfer/run_lock.h"
#include "transfer/run_state.h"
#include "ui/history_window.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using test::WindowHarness;

// EXIF tags shared by the dated photos: a maker, a model and one capture time, 2024-06-23
// 14:28:55.
const test::ExifTags kJune = {{"Exif.Image.Make", "SONY"},
                              {"Exif.Image.Model", "ILCE-6700"},
                              {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};

// Photos dated June 2024, each a little different.
void make_photos(const WindowHarness& h, int count) {
    // Names are zero-padded to five digits (DSC00000.JPG …) so they sort in creation order. The
    // width 64 + i gives every file different dimensions and so different bytes.
    for (int i = 0; i < count; ++i)
        test::make_jpeg(h.src(QStringLiteral("DSC%1.JPG").arg(i, 5, 10, QLatin1Char('0'))),
                        64 + i, 48, kJune);
}

// The pattern list defaults to *.JPG; callers pass *.jpg as well where a lower-case name such as
// ilman_paivaa.jpg must count.
QStringList files_below(const QString& folder, const QStringList& patterns = {"*.JPG"}) {
    QStringList found;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Scans, presses the run button and waits for the run to end.
void scan_and_run(WindowHarness& h) {
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    ASSERT_TRUE(h.ui().run->isEnabled());
    // The run starts only from an enabled button after a successful scan. wait_idle then blocks
    // until the worker has ended, so callers see finished files.
    h.ui().run->click();
    ASSERT_TRUE(h.wait_idle());
}

// Three dated photos and one without EXIF: the undated one lands in "Päivämäärä epävarma", so the
// confirmation and the summary count 4 copied and 4 verified.
TEST(RunWindow, ACopyRunEndsWithItsFilesReportsHistoryAndResult) {
    WindowHarness h;
    make_photos(h, 3);
    test::make_jpeg(h.src(QStringLiteral("ilman_paivaa.jpg")), 40, 40);
    scan_and_run(h);
    auto& d = h.dialogs();

    ASSERT_EQ(d.questions.size(), 1u);
    EXPECT_TRUE(d.questions[0].startsWith(
        QStringLiteral("4 tiedostoa kopioidaan kohdekansioon:\n\n%1\n\n").arg(h.destination())))
        << d.questions[0].toStdString();
    EXPECT_TRUE(d.questions[0].contains(QStringLiteral("Vain uudet: ei käytössä.\n")));
    EXPECT_EQ(files_below(h.destination(), {"*.JPG", "*.jpg"}),
              (QStringList{"2024/06/DSC00000.JPG", "2024/06/DSC00001.JPG", "2024/06/DSC00002.JPG",
                           "Päivämäärä epävarma/ilman_paivaa.jpg"}));
    EXPECT_EQ(files_below(h.source(), {"*.JPG", "*.jpg"}).size(), 4) << "a copy keeps the originals";

    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Järjestely valmis."));
    EXPECT_EQ(h.ui().summary->text(),
              QStringLiteral("Kopioitu 4 | Siirretty 0 | Samannimisenä ohitettu 0 | Vain uusina "
                             "ohitettu 0 | Varmennettu 4 | Virheitä 0."));
    // A finished copy moves the workflow to step 3 at 100 % progress and enables the report and
    // history buttons but not undo.
    EXPECT_EQ(h.window().workflow_step(), 3);
    EXPECT_EQ(h.window().progress(), 100.0);
    EXPECT_TRUE(h.ui().html_report->isEnabled());
    EXPECT_TRUE(h.ui().history->isEnabled());
    EXPECT_FALSE(h.ui().undo->isEnabled()) << "a copy leaves nothing to undo";

    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].kind, MessageKind::Information);
    EXPECT_TRUE(d.messages[0].text.startsWith(
        QStringLiteral("Kopioitu: 4\nSiirretty: 0\nVarmennettu: 4\nCSV-raportti: ")));
    // The history entry records the mode, the counts, the exact settings payload the window holds
    // and the path of an HTML report that exists. The report button opens that same path.
    const auto history = load_history(h.destination());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["mode"], "copy");
    EXPECT_EQ(history[0]["copied"], 4);
    EXPECT_EQ(history[0]["settings"], h.window().settings_payload());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(history[0]["html_report"])));

    h.ui().html_report->click();
    ASSERT_EQ(h.opened().size(), 1u);
    EXPECT_EQ(h.opened()[0], QString::fromStdString(history[0]["html_report"]));
}

const QString kMovedText = QStringLiteral(
    "Järjestely valmis. Tiedostot siirrettiin lähdekansiosta – tee uusi esikatselu ennen "
    "seuraavaa ajoa.");
const QString kUndoneText = QStringLiteral(
    "Palautus valmis. Tiedostot palautettiin lähdekansioon – tee uusi esikatselu ennen seuraavaa "
    "ajoa.");

// Nothing in the window may offer to act on a preview that is gone.
void expect_no_preview(const WindowHarness& h, const PhotoSorterApp& window) {
    // Expects step 1, no signature, no scan result and an empty table. Every button that acts on a
    // preview must be disabled, and the problems button must be back at its plain label.
    EXPECT_EQ(window.workflow_step(), 1);
    EXPECT_FALSE(window.preview_signature().has_value());
    EXPECT_EQ(window.scan_result(), nullptr);
    EXPECT_EQ(test::row_count(h.ui().table), 0);
    for (const QPushButton* button :
         {h.ui().run, h.ui().problems, h.ui().fix_dates, h.ui().test_run, h.ui().target_tree,
          h.ui().conflicts, h.ui().duplicates, h.ui().similar})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(h.ui().problems->text(), QStringLiteral("Tarkista tiedostot"));
}

// After a move the sources are gone, so the preview is dropped as soon as the run ends. A button
// click and a direct run_sorting call then both do nothing, leaving one question and one history
// entry.
TEST(RunWindow, AFinishedMoveOrUndoDropsThePreviewSoNoSecondRunStarts) {
    WindowHarness h;
    make_photos(h, 3);
    h.ui().move_mode->setChecked(true);
    scan_and_run(h);
    ASSERT_EQ(files_below(h.destination()).size(), 3);
    ASSERT_TRUE(files_below(h.source()).isEmpty());
    EXPECT_EQ(h.ui().status->text(), kMovedText);
    EXPECT_EQ(h.ui().summary->text(),
              QStringLiteral("Kopioitu 0 | Siirretty 3 | Samannimisenä ohitettu 0 | Vain uusina "
                             "ohitettu 0 | Varmennettu 3 | Virheitä 0."));
    expect_no_preview(h, h.window());
    EXPECT_TRUE(h.window().records().empty());

    // Neither the button nor a direct start runs over the moved sources.
    h.ui().run->click();
    h.window().run_sorting();
    ASSERT_TRUE(h.wait_idle());
    EXPECT_EQ(h.dialogs().questions.size(), 1u) << "no second question";
    EXPECT_EQ(load_history(h.destination()).size(), 1u) << "no second history entry";
    EXPECT_EQ(h.ui().status->text(), kMovedText);

    // A new preview of newer photos is dropped by the undo that changes the
    // source under it.
    test::make_jpeg(h.src(QStringLiteral("uusi.JPG")), 30, 30, kJune);
    // The rescan finds only uusi.JPG. Undo puts the three moved photos back beside it, four in
    // all, and because that changes the source, the new preview is dropped too.
    ASSERT_TRUE(h.scan_and_wait());
    ASSERT_TRUE(h.ui().run->isEnabled());
    ASSERT_TRUE(h.ui().undo->isEnabled());
    h.ui().undo->click();
    ASSERT_TRUE(h.wait_idle());
    EXPECT_EQ(files_below(h.source()).size(), 4);
    EXPECT_EQ(h.ui().status->text(), kUndoneText);
    EXPECT_EQ(h.ui().summary->text(), QStringLiteral("Palautettu 3 | Ohitettu 0 | Virheitä 0."));
    expect_no_preview(h, h.window());
}

// A move's confirmation warns of deletion. Undo asks a second question with the file count,
// restores all three, reports the counts and disables itself, so a direct undo_last_move finds no
// move to undo.
TEST(RunWindow, AMoveRunIsUndoneFromTheUndoButton) {
    WindowHarness h;
    make_photos(h, 3);
    h.ui().move_mode->setChecked(true);
    scan_and_run(h);
    EXPECT_TRUE(h.dialogs().questions[0].contains(QStringLiteral("HUOM: Siirto poistaa")));
    EXPECT_TRUE(files_below(h.source()).isEmpty());
    EXPECT_EQ(files_below(h.destination()).size(), 3);
    EXPECT_EQ(load_history(h.destination())[0]["mode"], "move");
    ASSERT_TRUE(h.ui().undo->isEnabled());

    h.ui().undo->click();
    ASSERT_TRUE(h.wait_idle());
    ASSERT_EQ(h.dialogs().questions.size(), 2u);
    EXPECT_EQ(h.dialogs().questions[1],
              QStringLiteral("Palautetaanko 3 tiedostoa alkuperäisiin kansioihin?\n\nPalautus ei "
                             "ylikirjoita alkuperäiseen paikkaan syntynyttä uutta tiedostoa."));
    EXPECT_EQ(files_below(h.source()).size(), 3);
    EXPECT_TRUE(files_below(h.destination()).isEmpty());
    EXPECT_EQ(h.ui().status->text(), kUndoneText);
    EXPECT_TRUE(h.dialogs().messages.back().text.startsWith(
        QStringLiteral("Palautettu: 3\nOhitettu: 0\nVirheitä: 0\nRaportti: ")));
    EXPECT_FALSE(h.ui().undo->isEnabled()) << "nothing is left to undo";

    h.window().undo_last_move();
    EXPECT_EQ(h.dialogs().messages.back().text,
              QStringLiteral("Kumottavaa siirtoa ei löytynyt valitusta kohdekansiosta."));
}

TEST(RunWindow, AnUndoRemovesOnlyTheEmptyFoldersItsRunCreated) {
    WindowHarness h;
    make_photos(h, 2);  // June 2024
    test::make_jpeg(h.src(QStringLiteral("toukokuu.JPG")), 50, 40,
                    {{"Exif.Photo.DateTimeOriginal", "2023:05:02 10:00:00"}});
    test::make_jpeg(h.src(QStringLiteral("tammikuu.JPG")), 51, 40,
                    {{"Exif.Photo.DateTimeOriginal", "2022:01:03 10:00:00"}});
    // "2023" was there before the run, empty; the run adds "2023/05".
    const QDir destination(h.destination());
    ASSERT_TRUE(QDir().mkpath(destination.filePath(QStringLiteral("2023"))));
    h.ui().move_mode->setChecked(true);
    scan_and_run(h);
    ASSERT_EQ(files_below(h.destination()).size(), 4);
    ASSERT_TRUE(QFileInfo(destination.filePath(QStringLiteral("2023/05"))).isDir());
    // The user keeps a note of their own in a folder the run made.
    test::write_file(destination.filePath(QStringLiteral("2022/01/muistio.txt")), "oma");

    ASSERT_TRUE(h.ui().undo->isEnabled());
    h.ui().undo->click();
    ASSERT_TRUE(h.wait_idle());
    ASSERT_EQ(files_below(h.source()).size(), 4);

    // Undo removes a folder only if the run created it and it is now empty. 2024/06 goes and then
    // its parent 2024, and 2023/05 goes but 2023 stays. 2022/01 still holds the note, and the
    // reports folder is kept.
    for (const char* gone : {"2024/06", "2024", "2023/05"})
        EXPECT_FALSE(QFileInfo::exists(destination.filePath(QString::fromUtf8(gone)))) << gone;
    EXPECT_TRUE(QFileInfo(destination.filePath(QStringLiteral("2023"))).isDir())
        << "it was there before the run";
    EXPECT_TRUE(QFileInfo::exists(destination.filePath(QStringLiteral("2022/01/muistio.txt"))))
        << "a folder that holds anything stays";
    EXPECT_TRUE(QFileInfo(destination.filePath(QStringLiteral("Arkistomo_raportit"))).isDir());
}

// Two runs on one destination: a copy of two photos, then a move after two more arrive, in which
// the two already copied are counted as skipped.
TEST(RunWindow, TheHistoryWindowListsRunsOpensReportsAndRestoresMoves) {
    WindowHarness h;
    make_photos(h, 2);
    scan_and_run(h);  // a copy run
    // Two new photos, moved; the two already copied are skipped as identical.
    test::make_jpeg(h.src(QStringLiteral("uusi1.JPG")), 30, 30, kJune);
    test::make_jpeg(h.src(QStringLiteral("uusi2.JPG")), 31, 30, kJune);
    h.ui().move_mode->setChecked(true);
    ASSERT_TRUE(h.scan_and_wait());
    h.ui().run->click();
    ASSERT_TRUE(h.wait_idle());
    ASSERT_EQ(load_history(h.destination()).size(), 2u);
    ASSERT_EQ(files_below(h.source()), (QStringList{"DSC00000.JPG", "DSC00001.JPG"}));

    h.ui().history->click();
    HistoryWindow* window = h.window().history_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ajohistoria"));
    QTreeWidget* table = window->table();
    // Newest run first: row 0 is the move and row 1 the copy. The time column shows the timestamp
    // without the ISO "T".
    ASSERT_EQ(table->topLevelItemCount(), 2);
    EXPECT_EQ(table->topLevelItem(0)->text(1), QStringLiteral("Siirto"));
    EXPECT_EQ(table->topLevelItem(0)->text(2),
              QStringLiteral("Kopioitu 0 | Siirretty 2 | Ohitettu 2 | Virheitä 0"));
    EXPECT_EQ(table->topLevelItem(0)->text(3), QStringLiteral("Valmis"));
    EXPECT_EQ(table->topLevelItem(1)->text(1), QStringLiteral("Kopiointi"));
    EXPECT_FALSE(table->topLevelItem(0)->text(0).contains(QLatin1Char('T')));

    // Both buttons need a chosen run. The copy run opens its .html report but has no move manifest
    // to restore.
    window->open_report_button()->click();
    EXPECT_EQ(h.dialogs().messages.back().text, QStringLiteral("Valitse ensin ajo."));
    table->setCurrentItem(table->topLevelItem(1));
    window->open_report_button()->click();
    ASSERT_EQ(h.opened().size(), 1u);
    EXPECT_TRUE(h.opened()[0].endsWith(QStringLiteral(".html")));
    window->restore_button()->click();
    EXPECT_EQ(h.dialogs().messages.back().text,
              QStringLiteral("Valitulla ajolla ei ole palautettavaa siirtoraporttia."));

    // Restoring the move asks a question ending with the overwrite rule, closes the history window
    // and brings the two moved photos back, four in the source.
    table->setCurrentItem(table->topLevelItem(0));
    window->restore_button()->click();
    ASSERT_TRUE(h.wait_idle());
    EXPECT_TRUE(h.dialogs().questions.back().endsWith(QStringLiteral(
        "Palautus ei ylikirjoita olemassa olevia tiedostoja. Uusissa 2.0.1-siirroissa "
        "kohdetiedoston muuttuminen tarkistetaan ennen palautusta.")));
    EXPECT_TRUE(test::process_until([&] { return h.window().history_window() == nullptr; }, 5000))
        << "the history window closes after a restore";
    EXPECT_EQ(files_below(h.source()).size(), 4);

    // The history still lists the run, now as undone; restoring it again
    // finds nothing left.
    h.ui().history->click();
    window = h.window().history_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->table()->topLevelItem(0)->text(3), QStringLiteral("Kumottu"));
    EXPECT_EQ(window->table()->topLevelItem(1)->text(3), QStringLiteral("Valmis"));
    window->table()->setCurrentItem(window->table()->topLevelItem(0));
    window->restore_button()->click();
    EXPECT_EQ(h.dialogs().messages.back().text,
              QStringLiteral("Tämän ajon palautettavat tiedostot on jo käsitelty."));
    window->close_button()->click();
}

// history_row is checked without a window. A cancelled move with no manifest shows "Keskeytetty",
// and its timestamp shows a space in place of the "T".
TEST(RunWindow, AHistoryRowTellsHowMuchOfItsMoveWasUndone) {
    test::TempFolder tmp;
    const QString destination = tmp.file(QStringLiteral("kohde"));
    QDir().mkpath(destination);
    const QString manifest_path = write_move_manifest(
        destination, {{tmp.file(QStringLiteral("a.jpg")), tmp.file(QStringLiteral("kohde/a.jpg")), 1, {}},
                      {tmp.file(QStringLiteral("b.jpg")), tmp.file(QStringLiteral("kohde/b.jpg")), 1, {}}});
    nlohmann::ordered_json entry = {{"timestamp", "2026-12-17T09:00:00"}, {"mode", "move"},
                                    {"cancelled", true},  {"copied", 0},
                                    {"moved", 2},         {"skipped", 3},
                                    {"errors", 1},        {"source", "/lahde"}};
    EXPECT_EQ(history_row(entry),
              (QStringList{"2026-12-17 09:00:00", "Siirto",
                           "Kopioitu 0 | Siirretty 2 | Ohitettu 3 | Virheitä 1", "Keskeytetty",
                           "/lahde"}));

    // With a manifest of two entries, the status follows their undone flags: none gives
    // Keskeytetty, one gives Osittain kumottu, both give Kumottu. Each case rewrites the manifest
    // file before history_row reads it again.
    entry["move_manifest"] = manifest_path.toStdString();
    nlohmann::ordered_json manifest = read_move_manifest(manifest_path);
    const struct {
        std::vector<bool> undone;
        const char* status;
    } cases[] = {{{false, false}, "Keskeytetty"}, {{true, false}, "Osittain kumottu"},
                 {{true, true}, "Kumottu"}};
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.undone.size(); ++i) manifest["entries"][i]["undone"] = c.undone[i];
        atomic_json_write(manifest_path, manifest);
        EXPECT_EQ(history_row(entry)[3], QString::fromUtf8(c.status));
    }
}

// Cancel is requested right after the click, so fewer than 12 files are copied. After a restart
// the window finds the saved state and offers the 12 − copied files that are left.
TEST(RunWindow, ACancelledRunIsOfferedAfterARestartAndResumes) {
    WindowHarness h;
    make_photos(h, 12);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    h.ui().run->click();
    h.window().request_cancel();  // before the worker reaches its first file
    ASSERT_TRUE(h.wait_idle());
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Järjestely keskeytettiin turvallisesti."));
    EXPECT_TRUE(h.dialogs().messages.back().text.contains(
        QStringLiteral("Työ keskeytettiin käyttäjän pyynnöstä.")));
    const int copied = static_cast<int>(files_below(h.destination()).size());
    ASSERT_LT(copied, 12);

    h.restart();
    ASSERT_TRUE(test::process_until(
        [&] { return h.ui().status->text().startsWith(QStringLiteral("Keskeytynyt ajo löytyi")); },
        5000));
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("Keskeytynyt ajo löytyi: %1 tiedostoa voidaan jatkaa turvallisesti.")
                  .arg(12 - copied));
    EXPECT_TRUE(h.ui().resume->isEnabled());

    // The state is read off the window's thread: the window is busy, has
    // asked nothing yet and offers no cancel it could not keep; declining
    // then leaves the window and the state as they were.
    const QString offer = h.ui().status->text();
    const std::size_t asked = h.dialogs().questions.size();
    h.dialogs().answers.push_back(false);
    h.ui().resume->click();
    EXPECT_TRUE(h.window().busy());
    EXPECT_FALSE(h.ui().cancel->isEnabled());
    EXPECT_EQ(h.ui().status->text(), RESUME_READING_STATUS);
    EXPECT_EQ(h.dialogs().questions.size(), asked);
    // Only after the reader ends is the question asked. The declined offer restores the status
    // text and keeps both the state file and the resume button.
    ASSERT_TRUE(h.wait_idle());
    EXPECT_EQ(h.dialogs().questions.size(), asked + 1);
    EXPECT_EQ(h.ui().status->text(), offer);
    EXPECT_TRUE(load_resume_state(h.destination()));
    EXPECT_TRUE(h.ui().resume->isEnabled());

    // A preview made meanwhile no longer describes the destination the
    // resumed run fills.
    ASSERT_TRUE(h.scan_and_wait());
    // A scan done now makes a new preview alongside the pending resume, so both the run and resume
    // buttons are enabled.
    ASSERT_TRUE(h.ui().run->isEnabled());
    ASSERT_TRUE(h.ui().resume->isEnabled());
    // The resume asks with the remaining count and the copy action, then finishes all 12 files,
    // deletes the state and drops the preview. A later direct resume finds no state and says so.
    h.ui().resume->click();
    ASSERT_TRUE(h.wait_idle());
    EXPECT_TRUE(h.dialogs().questions.back().startsWith(
        QStringLiteral("Jatketaanko keskeytynyttä ajoa?\n\nJäljellä: %1 tiedostoa\nToiminto: "
                       "kopiointi")
            .arg(12 - copied)));
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("Järjestely valmis. Jatkettu ajo muutti kansioita – tee uusi "
                             "esikatselu ennen seuraavaa ajoa."));
    expect_no_preview(h, h.window());
    EXPECT_EQ(files_below(h.destination()).size(), 12);
    EXPECT_FALSE(load_resume_state(h.destination()));
    EXPECT_FALSE(h.ui().resume->isEnabled());
    h.window().resume_interrupted_run();
    ASSERT_TRUE(h.wait_idle());
    EXPECT_EQ(h.dialogs().messages.back().text,
              QStringLiteral("Jatkamiskelpoista keskeytynyttä ajoa ei löytynyt tästä kohdekansiosta."));
}

// A state whose target leaves the destination is refused with its file
// named, before any question, and nothing is written.
TEST(RunWindow, ADamagedStateIsRefusedAndNothingIsTouched) {
    WindowHarness h;
    make_photos(h, 1);
    const QString photo = h.src(QStringLiteral("DSC00000.JPG"));
    // The state file is written where the window looks for an interrupted run. It holds one move
    // record whose relative_target ../ulos points outside the destination.
    const QString state = QDir(h.destination()).filePath(QStringLiteral("Arkistomo_raportit/kesken_oleva_ajo.json"));
    nlohmann::ordered_json record = {{"source", photo.toStdString()},
                                     {"capture_date", "2024-06-23T14:28:55"},
                                     {"relative_target", "../ulos"}};
    test::write_file(state, QByteArray::fromStdString(
                                nlohmann::ordered_json{{"status", "running"},
                                                       {"mode", "move"},
                                                       {"records", nlohmann::ordered_json::array({record})},
                                                       {"next_index", 0}}
                                    .dump(2)));
    h.fill_folders();
    const std::size_t questions = h.dialogs().questions.size();
    // The resume stops with an Error message naming the state file in native form. No question is
    // asked, the photo stays in the source and ../ulos is never created.
    h.window().resume_interrupted_run();
    ASSERT_TRUE(h.wait_idle());
    ASSERT_FALSE(h.dialogs().messages.empty());
    EXPECT_EQ(h.dialogs().messages.back().kind, MessageKind::Error);
    EXPECT_TRUE(h.dialogs().messages.back().text.contains(QDir::toNativeSeparators(state)))
        << h.dialogs().messages.back().text.toStdString();
    EXPECT_EQ(h.dialogs().questions.size(), questions);
    EXPECT_TRUE(QFileInfo::exists(photo));
    EXPECT_FALSE(QFileInfo::exists(QDir(h.destination()).filePath(QStringLiteral("../ulos"))));
}

// A cancelled run leaves resume state; the test then holds the destination lock itself across a
// restart.
TEST(RunWindow, AResumeIsNeitherOfferedNorAskedWhileAnotherRunHoldsTheDestination) {
    WindowHarness h;
    make_photos(h, 12);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    h.ui().run->click();
    h.window().request_cancel();
    ASSERT_TRUE(h.wait_idle());
    ASSERT_TRUE(load_resume_state(h.destination()));
    const std::size_t asked = h.dialogs().questions.size();
    const QString in_use = QStringLiteral(
        "Kohdekansiossa on käynnissä toinen Arkistomon ajo tai palautus. Jatkaminen ja "
        "kumoaminen onnistuvat, kun se on päättynyt.");
    {
        // Another program's run holds the destination through the restart.
        auto lock = lock_destination(h.destination());
        ASSERT_TRUE(lock);
        h.restart();
        // While the lock is held, the status shows the in-use text instead of an offer and resume
        // is disabled. A direct resume warns with destination_busy_message without asking,
        // becoming busy or touching the state.
        ASSERT_TRUE(test::process_until([&] { return h.ui().status->text() == in_use; }, 5000))
            << h.ui().status->text().toStdString();
        EXPECT_FALSE(h.ui().resume->isEnabled());

        h.window().resume_interrupted_run();
        EXPECT_EQ(h.dialogs().questions.size(), asked) << "nothing is asked";
        EXPECT_EQ(h.dialogs().messages.back().kind, MessageKind::Warning);
        EXPECT_EQ(h.dialogs().messages.back().text, destination_busy_message(h.destination()));
        EXPECT_EQ(h.ui().status->text(), in_use);
        EXPECT_FALSE(h.window().busy());
        EXPECT_TRUE(load_resume_state(h.destination())) << "the run state is left alone";
    }

    // Once the other run has ended, the offer comes back.
    h.restart();
    // The lock was released when its scope closed, so this restart finds the state free to resume.
    ASSERT_TRUE(test::process_until(
        [&] { return h.ui().status->text().startsWith(QStringLiteral("Keskeytynyt ajo löytyi")); },
        5000));
    EXPECT_TRUE(h.ui().resume->isEnabled());
}

TEST(RunWindow, ChecksBeforeTheRunStopItWithTheirTexts) {
    WindowHarness h;
    make_photos(h, 2);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    auto& d = h.dialogs();

    // Too little space stops a copy before the question, never a move.
    h.set_free_space(10);
    // Free space of 10 bytes refuses the copy with an Error before any question. In move mode the
    // same limit only adds the free-space figure to the question, which the queued false declines,
    // leaving the window idle.
    h.ui().run->click();
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(d.messages[0].text.startsWith(QStringLiteral(
        "Kopiointia ei aloitettu, koska kohdeasemalla ei ole riittävästi vapaata tilaa.")));
    EXPECT_TRUE(d.questions.empty());
    h.ui().move_mode->setChecked(true);
    d.answers = {false};
    h.ui().run->click();
    ASSERT_EQ(d.questions.size(), 1u);
    EXPECT_TRUE(d.questions[0].contains(QStringLiteral("Kohdeasemalla vapaana: ")));
    EXPECT_FALSE(h.window().busy());
    h.set_free_space(std::nullopt);

    // Every record excluded.
    for (const RecordPtr& record : h.window().records()) record->excluded_from_run = true;
    // With every record excluded, the run refuses with its own message; the exclusions are then
    // cleared for the next check.
    h.ui().run->click();
    EXPECT_EQ(d.messages.back().text,
              QStringLiteral("Kaikki esikatselun tiedostot on merkitty ohitettaviksi tässä ajossa."));
    for (const RecordPtr& record : h.window().records()) record->excluded_from_run = false;

    // Another run holding the destination.
    QDir().mkpath(h.destination());
    {
        auto lock = lock_destination(h.destination());
        ASSERT_TRUE(lock);
        // The destination is created first so it can be locked. Under the lock the run ends with a
        // warning, nothing is copied and the two photos stay in the source.
        h.ui().run->click();
        ASSERT_TRUE(h.wait_idle());
    }
    EXPECT_EQ(d.messages.back().kind, MessageKind::Warning);
    EXPECT_EQ(d.messages.back().text, destination_busy_message(h.destination()));
    EXPECT_FALSE(h.window().busy());
    EXPECT_TRUE(files_below(h.source()).size() == 2 && files_below(h.destination()).isEmpty());
}

TEST(RunWindow, TooLongTargetPathsListTheFirstFive) {
    WindowHarness h;
    make_photos(h, 6);
    h.ui().source->setText(h.source());
    // The destination sits beside the usual one under a 225-character folder name. That is long
    // enough that each target path, with its dated subfolders and file name, exceeds the Windows
    // limit the message cites.
    const QString long_destination =
        QDir(QFileInfo(h.destination()).absolutePath()).filePath(QString(225, QLatin1Char('k')));
    h.ui().destination->setText(long_destination);
    ASSERT_TRUE(h.scan_and_wait());
    h.ui().run->click();
    ASSERT_EQ(h.dialogs().messages.size(), 1u);
    const QString text = h.dialogs().messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Järjestelyä ei aloitettu, koska osa kohdepoluista olisi Windowsissa liian pitkiä.\n\n"
        "Lyhennä kohdekansion nimeä, laitenimiä tai valitse lyhyempi kansiorakenne.\n\n")));
    // The last paragraph of the message lists the paths one per line. Only five of the six appear,
    // in record order, each ending with its source's file name.
    const QStringList listed = text.split(QStringLiteral("\n\n")).last().split(QLatin1Char('\n'));
    ASSERT_EQ(listed.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(listed[i].endsWith(QFileInfo(h.window().records()[i]->source).fileName()))
            << listed[i].toStdString();
    // The refusal comes before the confirmation and before anything is created at the long
    // destination.
    EXPECT_TRUE(h.dialogs().questions.empty());
    EXPECT_FALSE(QFileInfo::exists(long_destination));
}

}  // namespace
}  // namespace arkistomo
