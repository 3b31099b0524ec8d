// The window and its settings file: options that survive a restart, the
// delayed save, saved workflows, and start-up with a file or folder that
// cannot be used.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>

#include "settings/settings_payload.h"
#include "vocabulary/policies.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;
using test::WindowHarness;

// Returns a null value when the file cannot be opened, and parses with exceptions turned off, so
// broken text comes back as a discarded value instead of throwing; the damaged-file test relies on
// is_discarded() to tell when the window has rewritten the file.
json read_json(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return json();
    return json::parse(file.readAll().toStdString(), nullptr, false);
}

// Makes the parent folder first, because the settings path sits in a subfolder that does not exist
// yet in a fresh temporary folder.
void write_settings(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::write_file(path, text);
}

// A settings path beside the harness's own temporary folders.
class SettingsWindow : public ::testing::Test {
protected:
    test::TempFolder tmp;
    // The Arkistomo subfolder is not created here, so the window must make it on its first save;
    // the last test blocks this by putting a plain file at that name.
    QString path = QDir(tmp.path()).filePath(QStringLiteral("Arkistomo/asetukset.json"));
};

TEST_F(SettingsWindow, OptionsSurviveARestartAndStartUpStaysQuiet) {
    WindowHarness h(path);
    auto* ui = &h.ui();
    ui->destination->setText(QStringLiteral("/arkisto"));
    ui->structure->setCurrentText(label_for_key(STRUCTURE_LABELS(), STRUCTURE_DAY, {}));
    ui->fallback->setCurrentText(label_for_key(FALLBACK_LABELS(), FALLBACK_SKIP, {}));
    ui->verify->setCurrentText(label_for_key(VERIFY_LABELS(), VERIFY_SHA256, {}));
    ui->include_raw->setChecked(false);
    ui->excluded_folders->setText(QStringLiteral("cache; "));
    ui->move_mode->setChecked(true);
    // Neither of these starts a save of its own; closing stores them.
    ui->duplicate->setCurrentText(label_for_key(DUPLICATE_LABELS(), DUPLICATE_RENAME, {}));
    ui->only_new->setChecked(true);
    // Rebuilds the window from the same settings path, so every value checked below has to come
    // from the file.
    h.restart();

    // The pointer is fetched again because the restart builds new widgets, and the old pointer may
    // refer to the old window's.
    ui = &h.ui();
    EXPECT_EQ(ui->destination->text(), QStringLiteral("/arkisto"));
    EXPECT_EQ(h.window().structure_policy(), STRUCTURE_DAY);
    EXPECT_EQ(h.window().fallback_policy(), FALLBACK_SKIP);
    EXPECT_EQ(h.window().duplicate_policy(), DUPLICATE_RENAME);
    EXPECT_TRUE(ui->only_new->isChecked());
    EXPECT_TRUE(ui->move_mode->isChecked());
    EXPECT_FALSE(ui->include_raw->isChecked());
    EXPECT_EQ(ui->excluded_folders->text(), QStringLiteral("cache; "));
    // The run button's label is checked because it is worked out from the restored options, not
    // stored on its own.
    EXPECT_EQ(ui->run->text(), QStringLiteral("3. Aloita varmennettu siirto"));
    // The hints follow the applied values, yet applying them at start
    // neither dropped anything nor started a save.
    EXPECT_EQ(ui->fallback_hint->text(), fallback_hint(FALLBACK_SKIP));
    EXPECT_EQ(ui->verify_hint->text(), verify_hint(VERIFY_SHA256));
    EXPECT_FALSE(h.window().settings_save_pending());
    // This status text appears after a user change; its absence shows that restoring the options
    // was not treated as a change.
    EXPECT_NE(ui->status->text(), QStringLiteral("Asetuksia muutettiin – tee uusi esikatselu."));
}

TEST_F(SettingsWindow, AKilledWindowLosesOnlyWhatNoSaveHadWritten) {
    WindowHarness h(path);
    h.ui().destination->setText(QStringLiteral("/arkisto"));
    // The destination edit starts a delayed save; the wait of up to 5000 ms lets that save write
    // the file before the next change.
    ASSERT_TRUE(test::process_until([&] { return QFile::exists(path); }, 5000));
    h.ui().duplicate->setCurrentText(label_for_key(DUPLICATE_LABELS(), DUPLICATE_SIZE, {}));
    EXPECT_FALSE(h.window().settings_save_pending());
    h.close_window();  // as if the process were killed
    // Only the first save reached the file, so the stored duplicate policy is still the value
    // written then ("sha256"), not the size choice made afterwards.
    const json last = read_json(path)["last_settings"];
    EXPECT_EQ(last["destination"], "/arkisto");
    EXPECT_EQ(last["duplicate_policy"], "sha256");
}

TEST_F(SettingsWindow, ABurstOfTypingGivesOneSaveAfterTheLastKeystroke) {
    WindowHarness h(path);
    const QString typed = QStringLiteral("/kohde/kuvat");
    QElapsedTimer since_last;
    bool gaps_short = true;
    // Each prefix of the text is set one character at a time, and events are processed for about
    // 60 ms after each, so gaps stay well under 400 ms.
    for (int i = 1; i <= typed.size(); ++i) {
        // If the machine stalls and a gap reaches 400 ms, a save could rightly happen mid-burst,
        // so the mid-burst check is switched off for the rest of the loop.
        if (i > 1 && since_last.elapsed() >= 400) gaps_short = false;
        h.ui().destination->setText(typed.left(i));
        since_last.start();
        test::process_until([&] { return since_last.elapsed() >= 60; });
        if (gaps_short) EXPECT_FALSE(QFile::exists(path)) << "saved before the burst ended";
    }
    ASSERT_TRUE(test::process_until([&] { return QFile::exists(path); }, 10000));
    // The clock starts just after the keystroke that started the timer.
    EXPECT_GE(since_last.elapsed(), 430);
    EXPECT_FALSE(h.window().settings_save_pending());
    EXPECT_EQ(read_json(path)["last_settings"]["destination"], typed.toStdString());
}

TEST_F(SettingsWindow, OnlyTheOptionsThatCountStartADelayedSave) {
    // Two stored workflows give the workflow list two entries, so choosing index 1 below is a real
    // change.
    write_settings(path, R"({"profiles": {"A": {}, "B": {}}})");
    WindowHarness h(path);
    auto& ui = h.ui();
    const std::pair<const char*, std::function<void()>> quiet[] = {
        {"same-name", [&] { ui.duplicate->setCurrentIndex(0); }},
        {"only new", [&] { ui.only_new->setChecked(true); }},
        {"profile choice", [&] { ui.profile->setCurrentIndex(1); }},
    };
    for (const auto& [name, change] : quiet) {
        change();
        // The name is printed with a failed check, so the report shows which change started a
        // save.
        EXPECT_FALSE(h.window().settings_save_pending()) << name;
    }
    const std::pair<const char*, std::function<void()>> saved[] = {
        {"mode", [&] { ui.move_mode->setChecked(true); }},
        {"verification", [&] { ui.verify->setCurrentIndex(1); }},
        {"excluded folders", [&] { ui.excluded_folders->setText(QStringLiteral("x")); }},
        {"sidecars", [&] { ui.include_sidecars->setChecked(false); }},
    };
    for (const auto& [name, change] : saved) {
        change();
        EXPECT_TRUE(h.window().settings_save_pending()) << name;
        // Each save is allowed to finish before the next change, so every pending check starts
        // from a state with no save waiting.
        ASSERT_TRUE(test::process_until([&] { return !h.window().settings_save_pending(); }, 5000));
    }
    const json last = read_json(path)["last_settings"];
    EXPECT_EQ(last["mode"], "move");
    // Checking only_new did not start a save, but its value was written by one of the later saves.
    EXPECT_EQ(last["only_new"], true) << "stored with the next save of any kind";
    EXPECT_EQ(last["include_sidecars"], false);
}

TEST_F(SettingsWindow, AnUnknownStoredKeyShowsTheDefaultLabel) {
    write_settings(path, R"({"last_settings": {"fallback_policy": "arvaa", "month_format": "name",
                           "update_url": " https://esimerkki.fi/p.json "}})");
    WindowHarness h(path);
    // "arvaa" is not a known key, so the list shows the default label and the policy reads back as
    // FALLBACK_UNCERTAIN.
    EXPECT_EQ(h.ui().fallback->currentText(), QStringLiteral("Siirrä kansioon Päivämäärä epävarma"));
    EXPECT_EQ(h.window().fallback_policy(), FALLBACK_UNCERTAIN);
    EXPECT_EQ(h.window().month_format_policy(), MONTH_FORMAT_NAME);
    // The stored spaces are kept in memory; only writing the file on a user close trims them.
    EXPECT_EQ(h.window().update_url(), QStringLiteral(" https://esimerkki.fi/p.json "));
    h.close_by_user();
    EXPECT_EQ(read_json(path)["last_settings"]["update_url"], "https://esimerkki.fi/p.json");
}

TEST_F(SettingsWindow, SavingAWorkflowTrimsItsNameAndAsksBeforeReplacing) {
    WindowHarness h(path);
    auto& dialogs = h.dialogs();
    h.ui().destination->setText(QStringLiteral("/arkisto"));

    // Queued text answers the name prompt; the surrounding spaces must be trimmed before the name
    // is stored and shown.
    dialogs.texts = {QStringLiteral("  Loma  ")};
    h.ui().profile_save->click();
    EXPECT_EQ(dialogs.questions.back(), QStringLiteral("Anna työnkululle nimi:"));
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("Työnkulku “Loma” tallennettiin käyttäjäkohtaisiin asetuksiin."));
    EXPECT_EQ(h.ui().profile->currentText(), QStringLiteral("Loma"));
    EXPECT_TRUE(h.ui().profile_delete->isEnabled());
    EXPECT_EQ(read_json(path)["profiles"]["Loma"]["destination"], "/arkisto");

    // Replacing is asked; "no" keeps the stored workflow.
    h.ui().destination->setText(QStringLiteral("/muu"));
    dialogs.texts = {QStringLiteral("Loma")};
    // Refuses the replace question, so the stored "/arkisto" must survive the later "/muu" edit.
    dialogs.answers = {false};
    h.ui().profile_save->click();
    EXPECT_EQ(dialogs.questions.back(), QStringLiteral("Korvataanko työnkulku “Loma”?"));
    EXPECT_EQ(h.window().settings().profile(QStringLiteral("Loma")).value()["destination"],
              "/arkisto");

    // A name in other letter case is another workflow, listed beside it.
    dialogs.texts = {QStringLiteral("loma"), QStringLiteral("Arki")};
    h.ui().profile_save->click();
    h.ui().profile_save->click();
    QStringList listed;
    for (int i = 0; i < h.ui().profile->count(); ++i) listed << h.ui().profile->itemText(i);
    EXPECT_EQ(listed, (QStringList{"Arki", "Loma", "loma"}));

    // Counts the messages shown so far, so exactly one new warning can be checked for.
    const auto shown = dialogs.messages.size();
    dialogs.texts = {QStringLiteral("   ")};
    h.ui().profile_save->click();
    ASSERT_EQ(dialogs.messages.size(), shown + 1);
    EXPECT_EQ(dialogs.messages.back().kind, MessageKind::Warning);
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("Työnkulun nimi ei voi olla tyhjä."));
    // No text is queued for this prompt, so it acts as cancelled: no message is added and the list
    // keeps its three workflows.
    h.ui().profile_save->click();  // a cancelled prompt does nothing
    EXPECT_EQ(dialogs.messages.size(), shown + 1);
    EXPECT_EQ(h.ui().profile->count(), 3);
}

TEST_F(SettingsWindow, LoadingAWorkflowAppliesItQuietlyAndDropsThePreview) {
    // A workflow saved before the media-type options existed.
    write_settings(path, R"({"profiles": {"Vanha": {"destination": "/arkisto", "mode": "move",
                           "structure_policy": "year_month_day"}},
                           "last_settings": {"include_videos": false, "excluded_folders": "",
                           "update_url": ""}})");
    WindowHarness h(path);
    auto& ui = h.ui();
    // The stored last settings are applied at start, so videos begin unchecked.
    EXPECT_FALSE(ui.include_videos->isChecked());
    ASSERT_EQ(ui.profile->count(), 1);

    // Index -1 means nothing is selected, so loading and deleting each only show a message.
    ui.profile->setCurrentIndex(-1);
    ui.profile_load->click();
    EXPECT_EQ(h.dialogs().messages.back().text, QStringLiteral("Valitse ensin tallennettu työnkulku."));
    ui.profile_delete->click();
    EXPECT_EQ(h.dialogs().messages.back().text, QStringLiteral("Valitse poistettava työnkulku."));

    ui.profile->setCurrentIndex(0);
    ui.profile_load->click();
    EXPECT_EQ(ui.status->text(), QStringLiteral("Työnkulku “Vanha” ladattiin – tee uusi esikatselu."));
    EXPECT_EQ(ui.destination->text(), QStringLiteral("/arkisto"));
    EXPECT_TRUE(ui.move_mode->isChecked());
    EXPECT_EQ(h.window().structure_policy(), STRUCTURE_DAY);
    // The workflow has no media-type keys, and loading it turns all four on. Missing keys take
    // their defaults instead of keeping the current values, and videos were off before the load.
    EXPECT_TRUE(ui.include_images->isChecked() && ui.include_raw->isChecked() &&
                ui.include_videos->isChecked() && ui.include_sidecars->isChecked());
    // The workflow also lacks these two keys, so the empty stored values are replaced by the
    // defaults.
    EXPECT_EQ(ui.excluded_folders->text(), DEFAULT_EXCLUDED_FOLDERS);
    EXPECT_EQ(h.window().update_url(), DEFAULT_UPDATE_URL);
    EXPECT_FALSE(h.window().settings_save_pending()) << "the load saves at once";
    const json last = read_json(path)["last_settings"];
    // The file's last settings must match what the window would write now, so nothing from the old
    // file survives the load.
    EXPECT_EQ(last, h.window().settings_payload());
    EXPECT_EQ(last["structure_policy"], "year_month_day");

    // The first delete is refused and the list keeps its entry; the second click, with no queued
    // answer, deletes it.
    h.dialogs().answers = {false};
    ui.profile_delete->click();
    EXPECT_EQ(h.dialogs().questions.back(), QStringLiteral("Poistetaanko työnkulku “Vanha”?"));
    EXPECT_EQ(ui.profile->count(), 1);
    ui.profile_delete->click();
    EXPECT_EQ(ui.status->text(), QStringLiteral("Työnkulku “Vanha” poistettiin."));
    EXPECT_EQ(ui.profile->count(), 0);
    EXPECT_FALSE(ui.profile_delete->isEnabled());
    EXPECT_TRUE(read_json(path)["profiles"].empty());
}

TEST_F(SettingsWindow, ADamagedFileIsKeptAndTheUserIsToldOnce) {
    // The JSON is cut off mid-object, so it cannot be parsed.
    write_settings(path, "{\"profiles\": {\"Loma\": ");
    WindowHarness h(path);
    EXPECT_EQ(h.ui().profile->count(), 0);
    h.ui().destination->setText(QStringLiteral("/arkisto"));
    // Waits until the file parses again, which shows the first save replaced the damaged file.
    ASSERT_TRUE(test::process_until([&] { return !read_json(path).is_discarded(); }, 5000));
    // The unreadable original must have been kept next to the new file under this name pattern,
    // exactly once.
    const QStringList kept = QDir(QFileInfo(path).absolutePath())
                                 .entryList({QStringLiteral("asetukset.vioittunut-*.json")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(h.ui().status->text().startsWith(QStringLiteral("Asetustiedostoa ei voitu lukea.")));
    EXPECT_TRUE(h.ui().status->text().contains(kept.front()));
}

TEST_F(SettingsWindow, AFolderThatCannotBeMadeStillGivesAWorkingWindow) {
    // A plain file takes the settings folder's name, so the folder cannot be created.
    test::write_file(QDir(tmp.path()).filePath(QStringLiteral("Arkistomo")), "tiedosto");
    WindowHarness h(path);
    EXPECT_TRUE(h.ui().status->text().startsWith(
        QStringLiteral("Asetuksia ei voida tallentaa, koska asetuskansiota ei voitu luoda: ")));
    // The built-in defaults still apply when no settings can be read or saved.
    EXPECT_EQ(h.window().structure_policy(), STRUCTURE_MONTH);
    h.ui().destination->setText(QStringLiteral("/arkisto"));
    h.close_by_user();
    // Closing must not remove or replace the blocking file; it is still a file afterwards.
    EXPECT_TRUE(QFileInfo(QDir(tmp.path()).filePath(QStringLiteral("Arkistomo"))).isFile());
}

TEST_F(SettingsWindow, ASourceInsideTheDestinationIsAskedOncePerPair) {
    WindowHarness h(path);
    const QString inner = QDir(h.destination()).filePath(QStringLiteral("Uudet"));
    QDir().mkpath(inner);
    h.ui().source->setText(inner);
    h.ui().destination->setText(h.destination());
    // Declining the inside-destination warning stops the scan, so the window is not left busy.
    h.dialogs().answers = {false};
    h.ui().scan->click();
    EXPECT_FALSE(h.window().busy());
    // The declined pair stays unconfirmed, so the next scan asks again. Once that scan goes ahead,
    // the third asks nothing, which gives two identical questions in all.
    ASSERT_TRUE(h.scan_and_wait());
    ASSERT_TRUE(h.scan_and_wait());
    ASSERT_EQ(h.dialogs().questions.size(), 2u);
    EXPECT_TRUE(h.dialogs().questions[0].startsWith(
        QStringLiteral("Lähdekansio sijaitsee kohdekansion sisällä.")));
    EXPECT_EQ(h.dialogs().questions[0], h.dialogs().questions[1]);
    // Neither asking nor scanning may show a separate message box.
    EXPECT_TRUE(h.dialogs().messages.empty());
}

}  // namespace
}  // namespace arkistomo
