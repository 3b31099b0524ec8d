// Looking before the real run: the test run dialog and the target tree.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "preview_rows.h"
#include "transfer/run_history.h"
#include "ui/device_alias_editor.h"
#include "ui/target_tree_window.h"
#include "ui/test_run_dialog.h"
#include "vocabulary/policies.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using test::WindowHarness;

// Writes a 40 × 30 JPEG whose only EXIF date is given in EXIF's yyyy:mm:dd hh:mm:ss form.
void make_dated(const WindowHarness& h, const QString& name, const char* date) {
    test::make_jpeg(h.src(name), 40, 30, {{"Exif.Photo.DateTimeOriginal", date}});
}

// Collects .JPG files at any depth as paths relative to folder, sorted so the result can be
// compared with a fixed list.
QStringList files_below(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, {"*.JPG"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Move mode is on and one row is selected before the dialog opens. The dialog offers that
// selection as an option with its count, while its first option is the one checked.
TEST(TestRunWindow, CopiesTheSampleIntoATestFolderEvenInMoveMode) {
    WindowHarness h;
    for (int i = 0; i < 3; ++i)
        make_dated(h, QStringLiteral("IMG_%1.JPG").arg(i), "2024:06:23 10:00:00");
    h.ui().move_mode->setChecked(true);
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    test::click_row(h.ui().table, 1);

    h.ui().test_run->click();
    TestRunDialog* dialog = h.window().test_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Testaa järjestely ensin"));
    EXPECT_EQ(dialog->selected_button()->text(), QStringLiteral("Valitut tiedostot (1)"));
    EXPECT_TRUE(dialog->first_button()->isChecked());

    // Too little room refuses and keeps the dialog open.
    h.set_free_space(1);
    dialog->start_button()->click();
    ASSERT_EQ(h.dialogs().messages.size(), 1u);
    EXPECT_TRUE(h.dialogs().messages[0].text.startsWith(
        QStringLiteral("Testiä ei aloitettu: kohdelevyltä puuttuu arviolta ")));
    EXPECT_TRUE(h.dialogs().questions.empty());
    EXPECT_EQ(h.window().test_dialog(), dialog);
    h.set_free_space(std::nullopt);

    // With the limit set back to nullopt, the start asks one question naming the three files and
    // the test folder and saying the originals stay. The run then copies all three, and the dialog
    // closes within five seconds.
    dialog->start_button()->click();
    ASSERT_EQ(h.dialogs().questions.size(), 1u);
    const QString question = h.dialogs().questions[0];
    EXPECT_TRUE(question.startsWith(QStringLiteral("Kopioidaan 3 tiedostoa testiä varten kansioon:\n\n")));
    EXPECT_TRUE(question.endsWith(QStringLiteral("\n\nAlkuperäisiä ei poisteta.")));
    ASSERT_TRUE(h.wait_idle());
    EXPECT_TRUE(test::process_until([&] { return h.window().test_dialog() == nullptr; }, 5000));

    // Exactly one Arkistomo_testi_* folder appears, laid out in the same 2024/06 form as a real
    // run, and the question named its native path.
    const QStringList folders =
        QDir(h.destination()).entryList({QStringLiteral("Arkistomo_testi_*")}, QDir::Dirs);
    ASSERT_EQ(folders.size(), 1);
    const QString test_folder = QDir(h.destination()).filePath(folders[0]);
    EXPECT_TRUE(question.contains(QDir::toNativeSeparators(test_folder)));
    EXPECT_EQ(files_below(test_folder),
              (QStringList{"2024/06/IMG_0.JPG", "2024/06/IMG_1.JPG", "2024/06/IMG_2.JPG"}));
    EXPECT_EQ(files_below(h.source()).size(), 3) << "a test never moves";
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Testikopio valmis."));
    // The real run is still ahead, on the same preview.
    EXPECT_EQ(h.window().workflow_step(), 2);
    EXPECT_TRUE(h.ui().run->isEnabled());
    // The single history entry, flagged test_run, is read from the test folder.
    const auto history = load_history(test_folder);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["test_run"], true);
    EXPECT_TRUE(load_history(h.destination()).empty()) << "the test has its own history";
    EXPECT_TRUE(h.dialogs().messages.back().text.contains(
        QStringLiteral("Alkuperäisiä tiedostoja ei poistettu. Tarkista testikansio ennen "
                       "varsinaista ajoa.")));
}

TEST(TestRunWindow, AStalePreviewOrAnEmptySampleStartsNothing) {
    WindowHarness h;
    make_dated(h, QStringLiteral("IMG_0.JPG"), "2024:06:23 10:00:00");
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    // With every record excluded from the run, the start finds no file for the test and shows a
    // message instead of a question.
    for (const RecordPtr& record : h.window().records()) record->excluded_from_run = true;
    h.window().open_test_dialog();
    ASSERT_NE(h.window().test_dialog(), nullptr);
    h.window().test_dialog()->start_button()->click();
    EXPECT_EQ(h.dialogs().messages.back().text,
              QStringLiteral("Testiin ei löytynyt käsiteltäviä tiedostoja."));
    h.window().test_dialog()->cancel_button()->click();

    // A change made while the listeners were quiet leaves the preview stale.
    h.window().settings().device_aliases().set(QStringLiteral("x"), QStringLiteral("Y"));
    // Opening the dialog compares the settings with the preview's. Here it reports the change in
    // the status line and empties the records.
    h.window().open_test_dialog();
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("Asetuksia muutettiin – tee uusi esikatselu ennen testiä."));
    EXPECT_TRUE(h.window().records().empty());
}

// Three photos under the day structure give 2024 (3) → 06 (2) → 23 and 24, plus 07 (1). Years and
// months start expanded, days start collapsed, and the count column is right-aligned.
TEST(TargetTreeWindow, ShowsTheFoldersWithDaysCollapsed) {
    WindowHarness h;
    make_dated(h, QStringLiteral("a.JPG"), "2024:06:23 10:00:00");
    make_dated(h, QStringLiteral("b.JPG"), "2024:06:24 10:00:00");
    make_dated(h, QStringLiteral("c.JPG"), "2024:07:01 10:00:00");
    // The structure is picked by its shown label, found from its key in STRUCTURE_LABELS.
    h.ui().structure->setCurrentText(label_for_key(STRUCTURE_LABELS(), STRUCTURE_DAY, {}));
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    h.ui().target_tree->click();
    TargetTreeWindow* window = h.window().target_tree_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kohderakenteen esikatselu"));
    QTreeWidget* tree = window->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* year = tree->topLevelItem(0);
    EXPECT_EQ(year->text(0), QStringLiteral("2024"));
    EXPECT_EQ(year->text(1), QStringLiteral("3"));
    EXPECT_TRUE(year->isExpanded());
    ASSERT_EQ(year->childCount(), 2);
    QTreeWidgetItem* june = year->child(0);
    EXPECT_EQ(june->text(0), QStringLiteral("06"));
    EXPECT_EQ(june->text(1), QStringLiteral("2"));
    EXPECT_TRUE(june->isExpanded());
    ASSERT_EQ(june->childCount(), 2);
    EXPECT_EQ(june->child(0)->text(0), QStringLiteral("23"));
    EXPECT_FALSE(june->child(0)->isExpanded());
    EXPECT_EQ(june->textAlignment(1), int(Qt::AlignRight | Qt::AlignVCenter));
    window->close_button()->click();
    EXPECT_TRUE(test::process_until([&] { return h.window().target_tree_window() == nullptr; }, 5000));
}

}  // namespace
}  // namespace arkistomo

namespace arkistomo {
namespace {

// Flattens the editor table into "key → name" strings, one per row in table order.
QStringList alias_rows(const QTreeWidget* table) {
    QStringList rows;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        rows << table->topLevelItem(i)->text(0) + QStringLiteral(" → ") +
                    table->topLevelItem(i)->text(1);
    return rows;
}

TEST(DeviceAliasEditorWindow, AddsEditsReplacesAndRemovesWithTheirTexts) {
    WindowHarness h;
    test::make_jpeg(h.src(QStringLiteral("DSC1.JPG")), 40, 30,
                    {{"Exif.Image.Make", "SONY"},
                     {"Exif.Image.Model", "ILCE-6700"},
                     {"Exif.Photo.DateTimeOriginal", "2024:06:23 10:00:00"}});
    h.ui().alias_editor->click();
    DeviceAliasEditor* editor = h.window().alias_editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Muokkaa laitenimiä"));
    auto& d = h.dialogs();

    // d.texts answers the two prompts in order, metadata name first and folder name second. The
    // key is stored lower-cased and the folder name loses its trailing dot.
    d.texts = {QStringLiteral("SONY ILCE-6700"), QStringLiteral("Sony a6700.")};
    editor->add_button()->click();
    EXPECT_EQ(d.questions, (std::vector<QString>{QStringLiteral("Metatiedoissa näkyvä laitenimi:"),
                                                 QStringLiteral("Kansioissa näkyvä nimi:")}));
    EXPECT_EQ(alias_rows(editor->table()), QStringList{QStringLiteral("sony ilce-6700 → Sony a6700")});
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Laitenimiä muutettiin – tee uusi esikatselu."));
    // The change is saved at once: no save is pending, and a fresh SettingsStore loaded from the
    // same file already holds the alias.
    EXPECT_FALSE(h.window().settings_save_pending());
    {
        SettingsStore stored(h.settings_path());
        stored.load();
        EXPECT_EQ(stored.device_aliases(), (DeviceAliases{{"sony ilce-6700", "Sony a6700"}}));
    }

    // A scan with the alias files the camera under its new name.
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    EXPECT_EQ(h.window().records().at(0)->device_name, QStringLiteral("Sony a6700"));

    // Another letter case of the same key replaces its name without a question.
    d.texts = {QStringLiteral("Sony ilce-6700"), QStringLiteral("Oma Sony")};
    editor->add_button()->click();
    EXPECT_EQ(alias_rows(editor->table()), QStringList{QStringLiteral("sony ilce-6700 → Oma Sony")});
    EXPECT_TRUE(h.window().records().empty()) << "every change drops the preview";

    // Editing the selected row under a new key removes the old one.
    editor->table()->setCurrentItem(editor->table()->topLevelItem(0));
    d.texts = {QStringLiteral("ILCE-6700"), QStringLiteral("Oma Sony")};
    editor->add_button()->click();
    EXPECT_EQ(alias_rows(editor->table()), QStringList{QStringLiteral("ilce-6700 → Oma Sony")});

    const auto shown = d.messages.size();
    d.texts = {QStringLiteral("Kamera"), QStringLiteral("???")};
    editor->add_button()->click();
    ASSERT_EQ(d.messages.size(), shown + 1);
    EXPECT_EQ(d.messages.back().text,
              QStringLiteral("Anna sekä metatiedon nimi että kansioissa käytettävä nimi."));
    EXPECT_EQ(editor->table()->topLevelItemCount(), 1);

    // Remove needs a current row. With one chosen, the queued false declines the confirmation
    // naming the alias. The next click, with no answer queued, removes the row and empties the
    // window's aliases.
    editor->table()->clearSelection();
    editor->remove_button()->click();
    EXPECT_EQ(d.messages.back().text, QStringLiteral("Valitse ensin poistettava laitenimi."));
    editor->table()->setCurrentItem(editor->table()->topLevelItem(0));
    d.answers = {false};
    editor->remove_button()->click();
    EXPECT_EQ(d.questions.back(), QStringLiteral("Poistetaanko muokkaus “Oma Sony”?"));
    EXPECT_EQ(editor->table()->topLevelItemCount(), 1);
    editor->remove_button()->click();
    EXPECT_EQ(editor->table()->topLevelItemCount(), 0);
    EXPECT_TRUE(h.window().device_aliases().empty());
}

}  // namespace
}  // namespace arkistomo
