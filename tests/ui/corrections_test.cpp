// The manual date editor and the problems window, driven over a preview
// made by the test: what they list, what they refuse, what each fix
// changes in the records, and what the main window shows afterwards.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include "catalogue/formatting.h"
#include "catalogue/image_integrity.h"
#include "planning/target_layout.h"
#include "preview_rows.h"
#include "ui/date_editor_window.h"
#include "ui/preview_table.h"
#include "ui/problems_window.h"
#include "vocabulary/policies.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using test::WindowHarness;

// Expected confirmation question; %1 is the number of records the change touches, pair partners
// included, as the arg(3) checks show.
const QString kConfirm = QStringLiteral("Päivitetään tiedot %1 tiedostolle?\n\nAlkuperäisiä metatietoja ei muuteta.");
// Text that every correction path must show when it is reached while an operation is running.
const QString kBusy = QStringLiteral(
    "Tietoja ei voi muuttaa, kun toiminto on käynnissä. Odota, että se päättyy, ja yritä sitten "
    "uudelleen.");

// Builds a record under one fixed source folder with native separators. The media type follows the
// name's ending: .CR3 is raw, .xmp is a sidecar, and anything else is an image. The date source is
// EXIF when a date is given and missing otherwise. Records that share a group_key are what the
// editor's pair option treats as partners.
RecordPtr make_record(const QString& name, std::optional<LocalDateTime> date,
                      const QStringList& issues = {}, const QString& group_key = QString()) {
    auto record = std::make_shared<MediaRecord>();
    record->source = QDir::toNativeSeparators(QStringLiteral("/kuvat/") + name);
    record->media_type = name.endsWith(QStringLiteral(".CR3")) ? MEDIA_RAW
                         : name.endsWith(QStringLiteral(".xmp")) ? MEDIA_SIDECAR
                                                                 : MEDIA_IMAGE;
    record->capture_date = date;
    record->date_source = date ? DATE_SOURCE_EXIF : DATE_SOURCE_MISSING;
    record->issues = issues;
    record->set_group_key(group_key);
    return record;
}

// Fixed, unproblematic capture time that the tests use as an ordinary date.
std::optional<LocalDateTime> june_2024() { return LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55); }

// Hands the window a finished scan of these records, as the scan worker would.
void show_preview(WindowHarness& h, const RecordList& records, const RecordList& skipped = {}) {
    // Each relative_target is built from the window's current options before posting, so a test
    // must choose the structure or fallback option before calling this.
    auto result = std::make_shared<ScanResult>();
    result->records = records;
    result->skipped_missing_date = skipped;
    // Skipped records add to the totals and issue counts just as kept ones do, and every record
    // counts as an image whatever its media_type.
    for (const RecordList* list : {&records, &skipped}) {
        for (const RecordPtr& record : *list) {
            record->relative_target = h.window().build_target_for_record(*record);
            for (const QString& issue : record->issues) count_issue(result->issue_counts, issue);
            ++result->total_media;
            ++result->image_count;
        }
    }
    // Folders are filled first so the signature posted with the result is the one the window holds
    // afterwards.
    h.fill_folders();
    h.window().events()->post(ScanDone{result, h.window().current_signature()});
    // poll_events delivers the posted event on this thread, so the preview is in place when
    // show_preview returns.
    h.window().poll_events();
}

// Reduces records to file names so that expectations check order without full paths.
std::vector<QString> names(const RecordList& records) {
    std::vector<QString> result;
    for (const RecordPtr& record : records) result.push_back(QDir(record->source).dirName());
    return result;
}

// Returns an empty string when no message was shown, so a test can compare the result directly
// with an expected text.
QString last_message(WindowHarness& h) {
    return h.dialogs().messages.empty() ? QString() : h.dialogs().messages.back().text;
}

// Also ticks the date box, because the editor opens with it unticked when dated rows are chosen.
// Month and day are picked by their visible text, which lets tests choose the unknown entry.
void set_date(DateEditorWindow* editor, const QString& year, const QString& month,
              const QString& day) {
    editor->date_check()->setChecked(true);
    editor->year_entry()->setText(year);
    editor->month_combo()->setCurrentText(month);
    editor->day_combo()->setCurrentText(day);
}

using test::select_row;

// ---------------------------------------------------------------------------
// Manual date editor

TEST(DateEditor, OpensOnTheUndatedFilesWhenNothingIsSelected) {
    WindowHarness h;
    const RecordPtr dated = make_record("a.jpg", june_2024());
    const RecordPtr undated = make_record("b.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    const RecordPtr skipped = make_record("c.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    // One undated record stays in records and another sits in the skipped list; with no row
    // selected, the editor gathers undated files from both lists, records first.
    show_preview(h, {dated, undated}, {skipped});
    EXPECT_TRUE(h.ui().fix_dates->isEnabled());
    h.ui().fix_dates->click();

    // The button's handler opens the editor as a child of the main window, so the test finds it by
    // type.
    const auto editors = h.window().findChildren<DateEditorWindow*>();
    ASSERT_EQ(editors.size(), 1);
    DateEditorWindow* editor = editors.front();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Korjaa valittujen tiedot"));
    EXPECT_EQ(editor->minimumSize(), QSize(800, 540));
    EXPECT_FALSE(editor->isModal());
    // The dated record is left out of the candidates.
    EXPECT_EQ(names(editor->candidates()), (std::vector<QString>{"b.jpg", "c.jpg"}));
    QTreeWidget* table = editor->table();
    ASSERT_EQ(table->topLevelItemCount(), 2);
    EXPECT_EQ(table->topLevelItem(0)->text(0), undated->source);
    EXPECT_EQ(table->topLevelItem(0)->text(1), QStringLiteral("Kuva"));
    EXPECT_EQ(table->topLevelItem(0)->text(2), QStringLiteral("—"));
    EXPECT_EQ(table->topLevelItem(0)->text(3), UNKNOWN_DEVICE);
    EXPECT_EQ(table->topLevelItem(0)->text(4), ISSUE_MISSING_DATE);
    // Every candidate starts selected in the editor's own table.
    EXPECT_EQ(table->selectedItems().size(), 2);
    EXPECT_TRUE(editor->date_check()->isChecked());
    EXPECT_FALSE(editor->device_check()->isChecked());
    EXPECT_TRUE(editor->pair_check()->isChecked());
    // Year defaults to the current one and month to the unknown entry; the thirteen month items
    // are the twelve months plus that entry, and the day list starts the same way, so index 31 is
    // day 31.
    EXPECT_EQ(editor->year_entry()->text(), QString::number(LocalDateTime::now().year()));
    EXPECT_EQ(editor->month_combo()->currentText(), QStringLiteral("Ei tiedossa"));
    EXPECT_EQ(editor->month_combo()->count(), 13);
    EXPECT_EQ(editor->day_combo()->itemText(31), QStringLiteral("31"));
    EXPECT_EQ(editor->apply_button()->text(), QStringLiteral("Käytä muutokset"));
}

TEST(DateEditor, SelectedRowsAreTheCandidatesEachPathOnce) {
    WindowHarness h;
    const RecordPtr a = make_record("a.jpg", june_2024());
    const RecordPtr b = make_record("b.jpg", june_2024());
    const RecordPtr c = make_record("c.jpg", june_2024());
    show_preview(h, {a, b, c});
    // Rows are selected as 2 then 0, but the candidates come out in table order.
    select_row(h.ui().table, 2);
    select_row(h.ui().table, 0);
    DateEditorWindow* editor = h.window().open_manual_date_editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(names(editor->candidates()), (std::vector<QString>{"a.jpg", "c.jpg"}));
    // With only dated files chosen, the date box starts unticked.
    EXPECT_FALSE(editor->date_check()->isChecked());

    // An explicit list keeps its own order and drops the repeated b.jpg.
    DateEditorWindow* preset = h.window().open_manual_date_editor(RecordList{b, a, b});
    ASSERT_TRUE(preset);
    EXPECT_EQ(names(preset->candidates()), (std::vector<QString>{"b.jpg", "a.jpg"}));
}

// The row the user picks after sorting and filtering a large preview is
// the record that gets the date, not the record at that row's position.
TEST(DateEditor, ARowPickedAfterSortingAndFilteringCorrectsItsOwnRecord) {
    WindowHarness h;
    h.window().show();
    RecordList records;
    // Five-digit zero padding makes name order match index order, which the row arithmetic below
    // relies on.
    for (int i = 0; i < 1200; ++i)
        records.push_back(
            make_record(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')), june_2024()));
    show_preview(h, records);
    QTreeView* table = h.ui().table;
    test::click_heading(table, 0);
    test::click_heading(table, 0);  // newest name first
    // The filter leaves IMG_01190 to IMG_01199, ten rows; sorted newest first, row 2 is IMG_01197.
    h.ui().table_filter->setText(QStringLiteral("IMG_0119"));
    ASSERT_EQ(test::row_count(table), 10);
    select_row(table, 2);  // IMG_01197.JPG
    QPointer<DateEditorWindow> editor = h.window().open_manual_date_editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(names(editor->candidates()), (std::vector<QString>{"IMG_01197.JPG"}));
    set_date(editor, "2020", "01", "05");
    editor->apply_button()->click();

    // Only index 1197 may change; a date on any other record would mean the editor took the record
    // at the view position.
    const LocalDateTime fifth_of_january = *LocalDateTime::from_parts(2020, 1, 5);
    for (int i = 0; i < 1200; ++i)
        EXPECT_EQ(records[i]->capture_date, i == 1197 ? fifth_of_january : *june_2024()) << i;
    // The table stays as the user left it, with the corrected record chosen.
    EXPECT_EQ(test::row_count(table), 10);
    // The row's id data is the record's position in the window's list, so the edited row still
    // maps back to the same record after the refresh.
    EXPECT_EQ(test::row_data(table, 2, ROW_ID_ROLE).toString(), QStringLiteral("1197"));
    EXPECT_EQ(test::cell(table, 2, 2), format_record_date(*records[1197]));
    EXPECT_TRUE(test::cell(table, 2, 2).contains(QStringLiteral("2020")));
    EXPECT_EQ(h.window().selected_record(), records[1197]);
}

TEST(DateEditor, WithNothingToCorrectItTellsWhatToDoAndOpensNothing) {
    WindowHarness h;
    show_preview(h, {make_record("a.jpg", june_2024())});
    // Dated records and no selection leave no candidates, so the call returns null and only shows
    // the hint.
    EXPECT_EQ(h.window().open_manual_date_editor(), nullptr);
    EXPECT_EQ(last_message(h),
              QStringLiteral("Valitse esikatselusta tiedostoja tai avaa Tarkista ongelmat."));
    EXPECT_TRUE(h.window().findChildren<DateEditorWindow*>().isEmpty());
}

TEST(DateEditor, RefusesBadEntriesAndKeepsTheWindowAndRecordsAsTheyWere) {
    // The year limits move with the clock: this year plus one is accepted and plus two is refused.
    const int year = LocalDateTime::now().year();
    const QString unknown = QStringLiteral("Ei tiedossa");
    struct Case {
        QString year, month, day;
        QString warning;  // "" when the entry is accepted and the question asked
    };
    // 2023 is not a leap year, so 29 February is refused, while 2024 accepts it; April has no
    // 31st; a day needs a month. "abc" fails as a format error but "999" gets the range warning.
    const Case cases[] = {
        {"1799", unknown, unknown, "Vuoden pitää olla välillä 1800 ja ensi vuosi."},
        {QString::number(year + 2), unknown, unknown,
         "Vuoden pitää olla välillä 1800 ja ensi vuosi."},
        {"abc", unknown, unknown, "Anna vuosi nelinumeroisena."},
        {"999", unknown, unknown, "Vuoden pitää olla välillä 1800 ja ensi vuosi."},
        {"2024", unknown, "05", "Valitse kuukausi ennen päivän asettamista."},
        {"2023", "02", "29", "Valittu päivä ei ole mahdollinen tässä kuukaudessa."},
        {"2024", "04", "31", "Valittu päivä ei ole mahdollinen tässä kuukaudessa."},
        {"2024", "02", "29", ""},
        {QString::number(year + 1), "12", "31", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.year + " " + c.month + " " + c.day).toStdString());
        // A fresh harness per case keeps the dialog logs and records of the cases apart.
        WindowHarness h;
        const RecordPtr record = make_record("a.jpg", std::nullopt, {ISSUE_MISSING_DATE});
        show_preview(h, {record});
        QPointer<DateEditorWindow> editor = h.window().open_manual_date_editor();
        ASSERT_TRUE(editor);
        set_date(editor, c.year, c.month, c.day);
        // Accepted rows are declined at the question, so the record checks below hold for every
        // row.
        h.dialogs().answers.push_back(false);  // an accepted entry is asked and declined
        editor->apply_button()->click();
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(h.dialogs().messages.empty());
            EXPECT_EQ(h.dialogs().questions, (std::vector<QString>{kConfirm.arg(1)}));
        } else {
            EXPECT_EQ(last_message(h), c.warning);
            EXPECT_EQ(h.dialogs().messages.back().kind, MessageKind::Warning);
            EXPECT_EQ(h.dialogs().messages.back().title, APP_TITLE);
            EXPECT_TRUE(h.dialogs().questions.empty());
        }
        // A QPointer becomes null if the editor was deleted, so this confirms the window outlived
        // both the warning path and the declined question.
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->year_entry()->text(), c.year);
        EXPECT_FALSE(record->capture_date);
        EXPECT_EQ(record->date_source, DATE_SOURCE_MISSING);
        EXPECT_EQ(record->issues, (QStringList{ISSUE_MISSING_DATE}));
    }
}

TEST(DateEditor, RefusesAnEmptySelectionNoChoiceAndAnUnusableDeviceName) {
    WindowHarness h;
    const RecordPtr record = make_record("a.jpg", june_2024());
    show_preview(h, {record});
    select_row(h.ui().table, 0);
    DateEditorWindow* editor = h.window().open_manual_date_editor();
    ASSERT_TRUE(editor);

    // Clearing the editor's own selection leaves nothing to apply to, although candidates remain.
    editor->table()->clearSelection();
    editor->apply_button()->click();
    EXPECT_EQ(last_message(h), QStringLiteral("Valitse ainakin yksi tiedosto."));

    // Select-all brings back the one row; with neither the date nor the device box ticked, the
    // next click asks for a choice.
    editor->select_all_button()->click();
    EXPECT_EQ(editor->table()->selectedItems().size(), 1);
    editor->apply_button()->click();
    EXPECT_EQ(last_message(h), QStringLiteral("Valitse päiväys ja/tai laite, jota haluat muuttaa."));

    editor->device_check()->setChecked(true);
    // Empty, blank, only unusable characters, and only dots all leave no usable name, so each is
    // refused before any question.
    for (const char* text : {"", "  ", "<>:?*", "..."}) {
        editor->device_entry()->setText(QString::fromUtf8(text));
        editor->apply_button()->click();
        EXPECT_EQ(last_message(h), QStringLiteral("Anna käytettävä laitenimi.")) << text;
    }
    EXPECT_TRUE(h.dialogs().questions.empty());
    EXPECT_EQ(record->device_name, UNKNOWN_DEVICE);
    EXPECT_TRUE(editor->isVisible());
}

TEST(DateEditor, AMonthDateGoesToTheMonthFolderWithoutADayFolder) {
    WindowHarness h;
    // The day structure is chosen so a full date gets a day folder, which makes its absence for a
    // month-only date visible.
    h.ui().structure->setCurrentText(label_for_key(STRUCTURE_LABELS(), STRUCTURE_DAY, STRUCTURE_DAY));
    ASSERT_EQ(h.window().structure_policy(), STRUCTURE_DAY);
    const RecordPtr record = make_record("a.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    const RecordPtr dated = make_record("b.jpg", june_2024());
    show_preview(h, {record, dated});
    EXPECT_EQ(dated->relative_target.count(QDir::separator()), 2);  // a day folder as a control

    QPointer<DateEditorWindow> editor = h.window().open_manual_date_editor(RecordList{record});
    ASSERT_TRUE(editor);
    // An unknown day makes this a month-precision date, stored as the first of the month.
    set_date(editor, "2023", "06", "Ei tiedossa");
    editor->apply_button()->click();

    const LocalDateTime first_of_june = *LocalDateTime::from_parts(2023, 6, 1);
    EXPECT_EQ(record->capture_date, first_of_june);
    EXPECT_EQ(record->date_precision, PRECISION_MONTH);
    EXPECT_EQ(record->date_source, DATE_SOURCE_MANUAL);
    // The target is the year folder then the month folder, two levels, with no day folder.
    EXPECT_EQ(record->relative_target,
              QDir::toNativeSeparators(QStringLiteral("2023/") +
                                       month_folder_name(first_of_june, h.window().month_format_policy())));
    // Month precision shows in the table as MM/YYYY.
    EXPECT_EQ(test::cell(h.ui().table, 0, 2), QStringLiteral("06/2023"));
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Tiedot päivitettiin 1 tiedostolle."));
    // With no queued answer the harness confirms the question, and the editor is hidden or deleted
    // after the change.
    EXPECT_TRUE(!editor || !editor->isVisible());
}

TEST(DateEditor, PairPartnersAreDatedCountedAndMovedIntoTheRecords) {
    WindowHarness h;
    // The skip fallback keeps undated files out of records and in the skipped list.
    h.ui().fallback->setCurrentText(label_for_key(FALLBACK_LABELS(), FALLBACK_SKIP, FALLBACK_SKIP));
    const RecordPtr jpg = make_record("IMG_1.JPG", std::nullopt, {ISSUE_MISSING_DATE, ISSUE_SUSPICIOUS_DATE}, "img_1");
    const RecordPtr raw = make_record("IMG_1.CR3", std::nullopt, {ISSUE_MISSING_DATE}, "img_1");
    const RecordPtr xmp = make_record("IMG_1.xmp", std::nullopt, {ISSUE_MISSING_DATE}, "img_1");
    const RecordPtr dated = make_record("IMG_2.JPG", june_2024(), {}, "img_2");
    const RecordPtr lone = make_record("muu.png", std::nullopt, {ISSUE_MISSING_DATE});
    // Only the dated record is transferable; the three img_1 partners and the lone file start as
    // skipped.
    show_preview(h, {dated}, {raw, lone, jpg, xmp});
    ASSERT_TRUE(h.ui().run->isEnabled());

    QPointer<DateEditorWindow> editor = h.window().open_manual_date_editor(RecordList{jpg});
    ASSERT_TRUE(editor);
    set_date(editor, "2019", "07", "14");
    editor->apply_button()->click();

    // The question counts three: the chosen JPEG and its two partners that share img_1.
    EXPECT_EQ(h.dialogs().questions, (std::vector<QString>{kConfirm.arg(3)}));
    for (const RecordPtr& record : {jpg, raw, xmp}) {
        EXPECT_EQ(record->capture_date, LocalDateTime::from_parts(2019, 7, 14));
        EXPECT_EQ(record->date_precision, PRECISION_DAY);
        EXPECT_FALSE(record->has_issue(ISSUE_MISSING_DATE));
    }
    // Only the missing-date issue goes.
    EXPECT_EQ(jpg->issues, (QStringList{ISSUE_SUSPICIOUS_DATE}));
    EXPECT_FALSE(lone->capture_date);
    // Moved in the order they were changed: the chosen file, then its partners.
    EXPECT_EQ(names(h.window().records()),
              (std::vector<QString>{"IMG_2.JPG", "IMG_1.JPG", "IMG_1.CR3", "IMG_1.xmp"}));
    EXPECT_EQ(names(h.window().skipped_missing_date()), (std::vector<QString>{"muu.png"}));
    const ScanResult& result = *h.window().scan_result();
    EXPECT_EQ(names(result.records), names(h.window().records()));
    // All three partners count as manual dates; the remaining issue counts are the JPEG's
    // suspicious date and the lone file's missing date.
    EXPECT_EQ(result.manual_date_count, 3);
    EXPECT_EQ(result.issue_counts,
              (IssueCounts{{ISSUE_SUSPICIOUS_DATE, 1}, {ISSUE_MISSING_DATE, 1}}));
    // Four table rows, because the partners joined the records.
    EXPECT_EQ(test::row_count(h.ui().table), 4);
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Tiedot päivitettiin 3 tiedostolle."));
    // The preview stays valid, so the run can start without a new scan.
    EXPECT_TRUE(h.window().preview_valid());
    EXPECT_TRUE(h.ui().run->isEnabled());
    EXPECT_TRUE(!editor || !editor->isVisible());
}

TEST(DateEditor, WithoutThePairBoxOnlyTheChosenFileChanges) {
    WindowHarness h;
    const RecordPtr jpg = make_record("IMG_1.JPG", std::nullopt, {ISSUE_MISSING_DATE}, "img_1");
    const RecordPtr raw = make_record("IMG_1.CR3", std::nullopt, {ISSUE_MISSING_DATE}, "img_1");
    show_preview(h, {jpg, raw});
    DateEditorWindow* editor = h.window().open_manual_date_editor(RecordList{jpg});
    ASSERT_TRUE(editor);
    // A year alone gives year precision and the unknown-month folder under that year.
    set_date(editor, "2019", "Ei tiedossa", "Ei tiedossa");
    // With the pair box off, the raw file keeps no date even though it shares the group key.
    editor->pair_check()->setChecked(false);
    editor->apply_button()->click();
    EXPECT_EQ(h.dialogs().questions, (std::vector<QString>{kConfirm.arg(1)}));
    EXPECT_EQ(jpg->date_precision, PRECISION_YEAR);
    EXPECT_EQ(jpg->relative_target,
              QDir::toNativeSeparators(QStringLiteral("2019/") + UNKNOWN_MONTH_FOLDER));
    EXPECT_FALSE(raw->capture_date);
}

TEST(DateEditor, ASkippedFileWithADateBecomesTransferableButADeviceAloneLeavesItSkipped) {
    WindowHarness h;
    h.ui().fallback->setCurrentText(label_for_key(FALLBACK_LABELS(), FALLBACK_SKIP, FALLBACK_SKIP));
    const RecordPtr first = make_record("a.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    const RecordPtr second = make_record("b.jpg", std::nullopt, {ISSUE_MISSING_DATE, ISSUE_UNKNOWN_DEVICE});
    show_preview(h, {}, {first, second});
    EXPECT_FALSE(h.ui().run->isEnabled());

    DateEditorWindow* editor = h.window().open_manual_date_editor(RecordList{second});
    ASSERT_TRUE(editor);
    editor->date_check()->setChecked(false);
    editor->device_check()->setChecked(true);
    // Surrounding spaces are trimmed before the name is stored.
    editor->device_entry()->setText(QStringLiteral("  Google Pixel 7 Pro  "));
    editor->apply_button()->click();
    EXPECT_EQ(second->device_name, QStringLiteral("Google Pixel 7 Pro"));
    EXPECT_EQ(second->device_source, DEVICE_SOURCE_MANUAL);
    // Only the unknown-device issue goes; the missing date keeps the file skipped.
    EXPECT_EQ(second->issues, (QStringList{ISSUE_MISSING_DATE}));
    EXPECT_TRUE(h.window().records().empty());
    EXPECT_EQ(h.window().skipped_missing_date().size(), 2u);
    EXPECT_FALSE(h.ui().run->isEnabled());

    // Reopened because the editor closed after the confirmed device change.
    editor = h.window().open_manual_date_editor(RecordList{second});
    ASSERT_TRUE(editor);
    set_date(editor, "2020", "01", "02");
    editor->apply_button()->click();
    // A date moves b.jpg into records, while a.jpg stays skipped; the scan result's skipped list
    // shrinks with it.
    EXPECT_EQ(names(h.window().records()), (std::vector<QString>{"b.jpg"}));
    EXPECT_EQ(names(h.window().skipped_missing_date()), (std::vector<QString>{"a.jpg"}));
    EXPECT_EQ(test::row_count(h.ui().table), 1);
    EXPECT_EQ(h.window().scan_result()->skipped_missing_date.size(), 1u);
    EXPECT_TRUE(h.window().preview_valid());
    EXPECT_TRUE(h.ui().run->isEnabled());
}

TEST(DateEditor, ADeviceAloneKeepsTheDatesOfTheSelectedFiles) {
    WindowHarness h;
    // With date-then-device grouping the device name becomes the last folder of the target, which
    // the loop below checks.
    h.ui().device_grouping->setCurrentText(
        label_for_key(DEVICE_GROUP_LABELS(), DEVICE_GROUP_DATE_DEVICE, DEVICE_GROUP_DATE_DEVICE));
    RecordList records;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        records.push_back(make_record(QString::fromUtf8(name), june_2024(), {ISSUE_UNKNOWN_DEVICE}));
    // Varying the date source and precision shows that a device-only change leaves every date
    // field as it was.
    records[1]->date_source = DATE_SOURCE_FILENAME;
    records[2]->date_precision = PRECISION_MONTH;
    show_preview(h, records);
    for (int row = 0; row < 3; ++row) select_row(h.ui().table, row);
    std::vector<MediaRecord> before;
    // Copies are taken by value, because the records are shared objects that the change edits in
    // place.
    for (const RecordPtr& record : records) before.push_back(*record);

    DateEditorWindow* editor = h.window().open_manual_date_editor();
    ASSERT_TRUE(editor);
    // All three chosen files are dated, so the date box starts unticked.
    EXPECT_FALSE(editor->date_check()->isChecked());
    editor->device_check()->setChecked(true);
    // The colon is dropped, and the name is stored as the text checked below.
    editor->device_entry()->setText(QStringLiteral("Canon: EOS R6"));
    editor->apply_button()->click();

    EXPECT_EQ(h.dialogs().questions, (std::vector<QString>{kConfirm.arg(3)}));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const MediaRecord& record = *records[i];
        EXPECT_EQ(record.capture_date, before[i].capture_date);
        EXPECT_EQ(record.date_source, before[i].date_source);
        EXPECT_EQ(record.date_precision, before[i].date_precision);
        EXPECT_EQ(record.device_name, QStringLiteral("Canon EOS R6"));
        EXPECT_EQ(record.device_source, DEVICE_SOURCE_MANUAL);
        EXPECT_TRUE(record.issues.isEmpty());
        EXPECT_TRUE(record.relative_target.endsWith(QStringLiteral("Canon EOS R6")))
            << record.relative_target.toStdString();
    }
    EXPECT_EQ(test::cell(h.ui().table, 0, 4), QStringLiteral("Canon EOS R6"));
    // Clearing each file's only issue empties the counts and changes the problems button's text.
    EXPECT_EQ(h.window().scan_result()->issue_counts, IssueCounts{});
    EXPECT_EQ(h.ui().problems->text(), QStringLiteral("Tarkista tiedostot"));
}

TEST(DateEditor, DecliningTheQuestionChangesNothingAndKeepsTheWindow) {
    WindowHarness h;
    const RecordPtr record = make_record("a.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    show_preview(h, {record});
    // A marker status text shows whether the declined change touched the status line.
    h.ui().status->setText(QStringLiteral("ennallaan"));
    DateEditorWindow* editor = h.window().open_manual_date_editor();
    ASSERT_TRUE(editor);
    set_date(editor, "2024", "05", "05");
    h.dialogs().answers.push_back(false);
    editor->apply_button()->click();
    EXPECT_FALSE(record->capture_date);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("ennallaan"));
    // Closing only hides the editor; the record stays undated.
    editor->close_button()->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(record->capture_date);
}

// ---------------------------------------------------------------------------
// While an operation runs, and after the preview changed

TEST(Corrections, WhileAnOperationRunsNothingChangesAndTheOperationStaysBusy) {
    WindowHarness h;
    const RecordPtr record = make_record("a.jpg", std::nullopt, {ISSUE_MISSING_DATE, ISSUE_UNKNOWN_DEVICE});
    show_preview(h, {record});
    DateEditorWindow* editor = h.window().open_manual_date_editor();
    ProblemsWindow* problems = h.window().show_problems();
    ASSERT_TRUE(editor && problems);
    set_date(editor, "2024", "05", "05");
    // Selects the first file under the first issue group so the problems window's buttons have
    // something to act on.
    problems->tree()->topLevelItem(0)->child(0)->setSelected(true);

    h.window().set_busy(true, QStringLiteral("sort"));
    EXPECT_FALSE(editor->apply_button()->isEnabled());
    for (QPushButton* button : {problems->correct_button(), problems->device_button(),
                                problems->uncertain_button(), problems->exclude_button()})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    // Opening a file stays allowed, since it changes no record.
    EXPECT_TRUE(problems->open_button()->isEnabled());
    EXPECT_EQ(h.window().open_manual_date_editor(), nullptr);

    // Pressed anyway (the handlers are reachable without the buttons).
    const std::vector<std::function<void()>> attempts = {
        [&] { editor->apply_changes(); },          [&] { problems->correct_selected(); },
        [&] { problems->use_default_device(); },   [&] { problems->mark_uncertain(); },
        [&] { problems->exclude_selected(); },
        [&] { h.window().quick_mark_uncertain({record}); },
    };
    // Each direct call must show the busy text and leave both the busy flag and the operation name
    // unchanged.
    for (const auto& attempt : attempts) {
        h.dialogs().messages.clear();
        attempt();
        EXPECT_EQ(last_message(h), kBusy);
        EXPECT_TRUE(h.window().busy());
        EXPECT_EQ(h.window().active_operation(), QStringLiteral("sort"));
    }
    EXPECT_TRUE(h.dialogs().questions.empty());
    EXPECT_FALSE(record->capture_date);
    EXPECT_EQ(record->device_name, UNKNOWN_DEVICE);
    EXPECT_FALSE(record->excluded_from_run);
    // The refused call to open an editor created no second window.
    EXPECT_EQ(h.window().findChildren<DateEditorWindow*>().size(), 1);

    // Once the operation ends, the same editor applies the date it already holds; with no queued
    // answer the question is confirmed.
    h.window().set_busy(false);
    EXPECT_TRUE(editor->apply_button()->isEnabled());
    EXPECT_TRUE(problems->device_button()->isEnabled());
    editor->apply_changes();
    EXPECT_TRUE(record->capture_date);
}

TEST(Corrections, AWindowOfAnEarlierPreviewChangesNothing) {
    WindowHarness h;
    const RecordPtr old_record = make_record("a.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    show_preview(h, {old_record});
    DateEditorWindow* editor = h.window().open_manual_date_editor();
    ProblemsWindow* problems = h.window().show_problems();
    ASSERT_TRUE(editor && problems);
    set_date(editor, "2024", "05", "05");
    problems->tree()->topLevelItem(0)->child(0)->setSelected(true);

    // The new record has the same name, so only the preview each window opened with can tell them
    // apart.
    const RecordPtr new_record = make_record("a.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    show_preview(h, {new_record});
    h.ui().status->setText(QStringLiteral("ennallaan"));
    editor->apply_button()->click();
    EXPECT_EQ(last_message(h), QStringLiteral("Esikatselu on vaihtunut tämän ikkunan avaamisen "
                                              "jälkeen. Sulje ikkuna ja avaa se uudelleen."));
    problems->uncertain_button()->click();
    // The problems window gives the same stale-preview text as the editor.
    ASSERT_EQ(h.dialogs().messages.size(), 2u);
    EXPECT_EQ(last_message(h), h.dialogs().messages.front().text);
    EXPECT_FALSE(old_record->capture_date);
    EXPECT_FALSE(new_record->capture_date);
    // The old record keeps its day precision, so marking it uncertain did not run either.
    EXPECT_EQ(old_record->date_precision, PRECISION_DAY);
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("ennallaan"));
}

// ---------------------------------------------------------------------------
// Problems window

TEST(ProblemsWindow, GroupsByIssueInOrderOfFirstUseAndIssuesInCodePointOrder) {
    WindowHarness h;
    // The first record lists unknown device before small image; the group order below sorts them.
    const RecordPtr first = make_record("eka.jpg", june_2024(), {ISSUE_UNKNOWN_DEVICE, ISSUE_SMALL_IMAGE});
    const RecordPtr clean = make_record("siisti.jpg", june_2024());
    const RecordPtr second =
        make_record("toka.jpg", std::nullopt,
                    {ISSUE_UNKNOWN_DEVICE, ISSUE_MISSING_DATE, ISSUE_UNKNOWN_DEVICE});
    // Skipped records are listed too; the clean one is not.
    const RecordPtr skipped = make_record("pois.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    show_preview(h, {first, clean, second}, {skipped});
    EXPECT_TRUE(h.ui().problems->isEnabled());
    h.ui().problems->click();

    const auto windows = h.window().findChildren<ProblemsWindow*>();
    ASSERT_EQ(windows.size(), 1);
    ProblemsWindow* window = windows.front();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarkistettavat tiedostot"));
    EXPECT_EQ(window->minimumSize(), QSize(800, 500));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->findChild<QLabel*>("problems_count_label")->text(),
              QStringLiteral("Tarkistettavia tiedostoja: 3"));
    EXPECT_EQ(names(window->problems()), (std::vector<QString>{"eka.jpg", "toka.jpg", "pois.jpg"}));

    QTreeWidget* tree = window->tree();
    QStringList headings;
    for (int i = 0; i < tree->columnCount(); ++i) headings << tree->headerItem()->text(i);
    EXPECT_EQ(headings, (QStringList{"Huomio / tiedosto", "Polku", "Tyyppi", "Päivämäärä", "Laite",
                                     "Kohdekansio"}));
    // "Erittäin…" sorts before "Laite…"; "Kuvausajankohta…" first appears with the second record.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const QStringList want_groups{ISSUE_SMALL_IMAGE, ISSUE_UNKNOWN_DEVICE, ISSUE_MISSING_DATE};
    const std::vector<std::vector<QString>> want_files = {
        {"eka.jpg"}, {"eka.jpg", "toka.jpg"}, {"toka.jpg", "pois.jpg"}};
    // Group rows are expanded and carry text only in their first column.
    for (int g = 0; g < 3; ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        EXPECT_EQ(group->text(0), want_groups[g]);
        EXPECT_TRUE(group->isExpanded());
        for (int column = 1; column < 6; ++column) EXPECT_TRUE(group->text(column).isEmpty());
        std::vector<QString> files;
        for (int i = 0; i < group->childCount(); ++i) files.push_back(group->child(i)->text(0));
        EXPECT_EQ(files, want_files[g]) << g;
    }
    // A file row shows source, type, date to the minute, device and target folder.
    QTreeWidgetItem* row = tree->topLevelItem(0)->child(0);
    EXPECT_EQ(row->text(1), first->source);
    EXPECT_EQ(row->text(2), QStringLiteral("Kuva"));
    EXPECT_EQ(row->text(3), QStringLiteral("23.06.2024 14:28"));
    EXPECT_EQ(row->text(4), UNKNOWN_DEVICE);
    EXPECT_EQ(row->text(5), first->relative_target);

    QStringList buttons;
    for (QPushButton* button : {window->open_button(), window->correct_button(), window->device_button(),
                                window->uncertain_button(), window->exclude_button(), window->close_button()})
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{"Avaa valittu", "Aseta sama vuosi / kuukausi…", "Käytä oletuslaitetta",
                                    "Päivämäärä epävarma", "Ohita nämä tällä kertaa", "Sulje"}));
}

TEST(ProblemsWindow, IssueTextsSortByCodePointNotByUtf16Units) {
    WindowHarness h;
    // U+FF01 sorts before U+1F600 by code point, after it by UTF-16 units.
    const QString fullwidth = QString::fromUtf8("\xEF\xBC\x81 leveä");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80 hymy");
    // The emoji text is listed first, so the window has to reorder the two.
    show_preview(h, {make_record("a.jpg", june_2024(), {emoji, fullwidth})});
    ProblemsWindow* window = h.window().show_problems();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->tree()->topLevelItemCount(), 2);
    EXPECT_EQ(window->tree()->topLevelItem(0)->text(0), fullwidth);
    EXPECT_EQ(window->tree()->topLevelItem(1)->text(0), emoji);
}

// A photo cut short is found by the scan and shown as a danger: in the
// table, in the health line and in the problems window under its issue.
TEST(ProblemsWindow, ACutPhotoIsListedUnderItsIssueAndMarkedAsDanger) {
    WindowHarness h;
    const test::ExifTags june = {{"Exif.Image.Make", "Canon"},
                                 {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};
    test::make_jpeg(h.src("ehja.jpg"), 640, 480, june);
    test::make_jpeg(h.src("katkennut.jpg"), 640, 480, june);
    QFile cut(h.src("katkennut.jpg"));
    // Cut to 40 percent of its size, which the scan's integrity check reports as damaged.
    ASSERT_TRUE(cut.resize(cut.size() * 4 / 10));
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    EXPECT_EQ(h.ui().health->text(), "Tarkista 1 huomiota");
    QTreeView* table = h.ui().table;
    // Only the cut file gets the danger tag and the damaged-image text in column 6.
    for (int i = 0; i < test::row_count(table); ++i) {
        const bool is_cut = test::cell(table, i, 0).contains("katkennut");
        EXPECT_EQ(test::row_data(table, i, ROW_TAG_ROLE).toString(),
                  is_cut ? TAG_DANGER : QString())
            << i;
        EXPECT_EQ(test::cell(table, i, 6).contains(ISSUE_DAMAGED_IMAGE), is_cut) << i;
    }
    ProblemsWindow* window = h.window().show_problems();
    ASSERT_TRUE(window);
    // One group, because the intact file has a date and a device from its tags.
    ASSERT_EQ(window->tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* group = window->tree()->topLevelItem(0);
    EXPECT_EQ(group->text(0), ISSUE_DAMAGED_IMAGE);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->text(0), "katkennut.jpg");
}

TEST(ProblemsWindow, WithoutAScanResultNothingOpens) {
    WindowHarness h;
    // Without a scan result nothing opens, and the button stays disabled.
    EXPECT_EQ(h.window().show_problems(), nullptr);
    EXPECT_FALSE(h.ui().problems->isEnabled());
}

TEST(ProblemsWindow, EveryButtonAsksForASelectionFirst) {
    WindowHarness h;
    show_preview(h, {make_record("a.jpg", june_2024(), {ISSUE_UNKNOWN_DEVICE})});
    ProblemsWindow* window = h.window().show_problems();
    ASSERT_TRUE(window);
    window->tree()->topLevelItem(0)->setSelected(true);  // a group row alone selects no file
    EXPECT_TRUE(window->selected_records().empty());
    // Open needs one file and its text says so; the other four buttons ask for files.
    const std::pair<QPushButton*, const char*> cases[] = {
        {window->open_button(), "Valitse ensin tiedosto."},
        {window->correct_button(), "Valitse ensin tiedostoja."},
        {window->device_button(), "Valitse ensin tiedostoja."},
        {window->uncertain_button(), "Valitse ensin tiedostoja."},
        {window->exclude_button(), "Valitse ensin tiedostoja."},
    };
    for (const auto& [button, text] : cases) {
        h.dialogs().messages.clear();
        button->click();
        ASSERT_EQ(h.dialogs().messages.size(), 1u) << text;
        EXPECT_EQ(h.dialogs().messages[0].kind, MessageKind::Information);
        EXPECT_EQ(h.dialogs().messages[0].text, QString::fromUtf8(text));
    }
    EXPECT_TRUE(h.dialogs().questions.empty());
    // Nothing was opened and no editor appeared.
    EXPECT_TRUE(h.opened().empty());
    EXPECT_TRUE(h.window().findChildren<DateEditorWindow*>().isEmpty());
}

TEST(ProblemsWindow, OpensTheFirstSelectedFileAndCorrectsTheSelectionInTheEditor) {
    WindowHarness h;
    const RecordPtr a = make_record("a.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    const RecordPtr b = make_record("b.jpg", june_2024(), {ISSUE_SMALL_IMAGE});
    show_preview(h, {a, b});
    ProblemsWindow* window = h.window().show_problems();
    ASSERT_TRUE(window);
    // Groups: "Kuvausajankohta puuttuu" with a.jpg, then "Erittäin pieni kuva" with b.jpg.
    window->tree()->topLevelItem(1)->child(0)->setSelected(true);
    window->tree()->topLevelItem(0)->child(0)->setSelected(true);
    // selected_records follow tree order, not the order of selection.
    EXPECT_EQ(names(window->selected_records()), (std::vector<QString>{"a.jpg", "b.jpg"}));
    // Open acts on the first selected record alone.
    window->open_button()->click();
    EXPECT_EQ(h.opened(), (std::vector<QString>{a->source}));

    // The correct button hands the selection to a new editor as its candidates.
    window->correct_button()->click();
    const auto editors = h.window().findChildren<DateEditorWindow*>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(names(editors.front()->candidates()), (std::vector<QString>{"a.jpg", "b.jpg"}));
}

TEST(ProblemsWindow, ADefaultDeviceCountsARecordListedTwiceOnce) {
    WindowHarness h;
    const RecordPtr both = make_record("a.jpg", std::nullopt, {ISSUE_UNKNOWN_DEVICE, ISSUE_MISSING_DATE});
    h.ui().default_device->setText(QStringLiteral("  Sony a6700 "));  // an option: before the scan
    show_preview(h, {both});
    ASSERT_TRUE(h.ui().run->isEnabled());
    ProblemsWindow* window = h.window().show_problems();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->tree()->topLevelItemCount(), 2);
    // The same record is selected under both of its groups.
    window->tree()->topLevelItem(0)->child(0)->setSelected(true);
    window->tree()->topLevelItem(1)->child(0)->setSelected(true);
    window->device_button()->click();

    EXPECT_TRUE(h.dialogs().questions.empty());  // a filled field asks nothing
    EXPECT_EQ(both->device_name, QStringLiteral("Sony a6700"));
    EXPECT_EQ(both->device_source, DEVICE_SOURCE_MANUAL);
    // Only the unknown-device issue is removed.
    EXPECT_EQ(both->issues, (QStringList{ISSUE_MISSING_DATE}));
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Laitetieto asetettiin 1 tiedostolle."));
    EXPECT_EQ(test::cell(h.ui().table, 0, 4), QStringLiteral("Sony a6700"));
    // The problems window keeps showing what it opened with.
    EXPECT_EQ(window->tree()->topLevelItem(0)->child(0)->text(4), UNKNOWN_DEVICE);
    EXPECT_EQ(window->tree()->topLevelItemCount(), 2);
    EXPECT_TRUE(h.ui().run->isEnabled());
    EXPECT_TRUE(h.window().preview_valid());
}

TEST(ProblemsWindow, AnEmptyDeviceFieldAsksAndACancelChangesNothing) {
    struct Case {
        std::optional<QString> answer;
        QString device;  // "" when nothing may change
    };
    // A cancel, an answer with no usable characters, and an answer whose colon is dropped.
    const Case cases[] = {{std::nullopt, ""}, {QString("<>|"), ""}, {QString("Pixel: 8"), "Pixel 8"}};
    for (const Case& c : cases) {
        WindowHarness h;
        const RecordPtr record = make_record("a.jpg", june_2024(), {ISSUE_UNKNOWN_DEVICE});
        show_preview(h, {record});
        ProblemsWindow* window = h.window().show_problems();
        ASSERT_TRUE(window);
        window->tree()->topLevelItem(0)->child(0)->setSelected(true);
        h.ui().status->setText(QStringLiteral("ennallaan"));
        // A queued nullopt stands for a cancelled text prompt.
        h.dialogs().texts.push_back(c.answer);
        window->device_button()->click();
        EXPECT_EQ(h.dialogs().questions,
                  (std::vector<QString>{"Anna laitenimi valituille tiedostoille, esimerkiksi Google "
                                        "Pixel 7 Pro:"}));
        EXPECT_TRUE(h.dialogs().messages.empty());
        // The answer is used for this change only and does not fill the default device field.
        EXPECT_TRUE(h.ui().default_device->text().isEmpty());
        if (c.device.isEmpty()) {
            EXPECT_EQ(record->device_name, UNKNOWN_DEVICE);
            EXPECT_EQ(record->issues, (QStringList{ISSUE_UNKNOWN_DEVICE}));
            EXPECT_EQ(h.ui().status->text(), QStringLiteral("ennallaan"));
        } else {
            EXPECT_EQ(record->device_name, c.device);
            EXPECT_EQ(h.ui().status->text(), QStringLiteral("Laitetieto asetettiin 1 tiedostolle."));
        }
    }
}

TEST(ProblemsWindow, MarkingUncertainUndatesAndMovesSkippedFilesIntoTheRun) {
    WindowHarness h;
    h.ui().fallback->setCurrentText(label_for_key(FALLBACK_LABELS(), FALLBACK_SKIP, FALLBACK_SKIP));
    const RecordPtr dated = make_record("a.jpg", june_2024(), {ISSUE_SUSPICIOUS_DATE});
    const RecordPtr other = make_record("b.jpg", june_2024());
    const RecordPtr skipped = make_record("c.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    show_preview(h, {dated, other}, {skipped});
    ASSERT_TRUE(h.ui().run->isEnabled());
    ProblemsWindow* window = h.window().show_problems();
    ASSERT_TRUE(window);
    // Groups: "Epärealistinen päivämäärä" (a.jpg), "Kuvausajankohta puuttuu" (c.jpg).
    window->tree()->topLevelItem(1)->child(0)->setSelected(true);
    window->tree()->topLevelItem(0)->child(0)->setSelected(true);
    window->uncertain_button()->click();

    EXPECT_TRUE(h.dialogs().questions.empty());
    // Marking uncertain clears the date, appends missing date after the existing issue, and sends
    // the file to the uncertain folder.
    EXPECT_FALSE(dated->capture_date);
    EXPECT_EQ(dated->date_source, DATE_SOURCE_MISSING);
    EXPECT_EQ(dated->date_precision, PRECISION_UNKNOWN);
    EXPECT_EQ(dated->issues, (QStringList{ISSUE_SUSPICIOUS_DATE, ISSUE_MISSING_DATE}));
    EXPECT_EQ(dated->relative_target, UNCERTAIN_FOLDER);
    EXPECT_EQ(skipped->relative_target, UNCERTAIN_FOLDER);
    // The skipped file joins records after the existing ones.
    EXPECT_EQ(names(h.window().records()), (std::vector<QString>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_TRUE(h.window().skipped_missing_date().empty());
    EXPECT_EQ(h.window().scan_result()->uncertain_count, 2);
    EXPECT_EQ(test::row_count(h.ui().table), 3);
    EXPECT_EQ(test::cell(h.ui().table, 0, 2), QStringLiteral("—"));
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("2 tiedostoa merkitty Päivämäärä epävarma -kansioon."));
    // The problems window still shows the date it opened with.
    EXPECT_EQ(window->tree()->topLevelItem(0)->child(0)->text(3), QStringLiteral("23.06.2024 14:28"));
    EXPECT_TRUE(h.ui().run->isEnabled());
    EXPECT_TRUE(h.window().preview_valid());
}

TEST(ProblemsWindow, MarkingTheOnlySkippedFileUncertainMakesTheRunPossible) {
    WindowHarness h;
    h.ui().fallback->setCurrentText(label_for_key(FALLBACK_LABELS(), FALLBACK_SKIP, FALLBACK_SKIP));
    const RecordPtr skipped = make_record("c.jpg", std::nullopt, {ISSUE_MISSING_DATE});
    show_preview(h, {}, {skipped});
    EXPECT_FALSE(h.ui().run->isEnabled());
    // Called directly with the record, without the window or a selection.
    h.window().quick_mark_uncertain({skipped});
    EXPECT_EQ(names(h.window().records()), (std::vector<QString>{"c.jpg"}));
    EXPECT_TRUE(h.ui().run->isEnabled());
}

TEST(ProblemsWindow, ExcludingAsksFirstAndMarksTheFilesInThePreview) {
    WindowHarness h;
    const RecordPtr a = make_record("a.jpg", june_2024(), {ISSUE_SMALL_IMAGE});
    const RecordPtr b = make_record("b.jpg", june_2024(), {ISSUE_SMALL_IMAGE});
    show_preview(h, {a, b});
    ProblemsWindow* window = h.window().show_problems();
    ASSERT_TRUE(window);
    // The group row is selected too; it adds no file, so the question counts two.
    window->tree()->topLevelItem(0)->setSelected(true);
    window->tree()->topLevelItem(0)->child(0)->setSelected(true);
    window->tree()->topLevelItem(0)->child(1)->setSelected(true);

    // The first answer declines and the second accepts; the same question is asked both times.
    h.dialogs().answers = {false, true};
    window->exclude_button()->click();
    EXPECT_FALSE(a->excluded_from_run);
    window->exclude_button()->click();
    EXPECT_EQ(h.dialogs().questions,
              (std::vector<QString>(2, "Ohitetaanko 2 tiedostoa vain tässä ajossa?")));
    EXPECT_TRUE(a->excluded_from_run && b->excluded_from_run);
    // The table appends the exclusion note after the file's issues.
    EXPECT_EQ(test::cell(h.ui().table, 0, 6),
              ISSUE_SMALL_IMAGE + QStringLiteral("; ") + EXCLUDED_NOTE);
    EXPECT_TRUE(h.ui().review_card->text().contains(QStringLiteral("Ohitetaan tässä ajossa 2")));
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("2 tiedostoa ohitetaan tässä järjestelyajossa käyttäjän pyynnöstä."));
    // Excluded files stay in records, marked rather than removed.
    EXPECT_EQ(h.window().records().size(), 2u);
    EXPECT_TRUE(h.window().preview_valid());
    EXPECT_TRUE(h.ui().run->isEnabled());
}

// ---------------------------------------------------------------------------
// The run sees the corrections

QStringList files_below(const QString& folder) {
    QStringList found;
    // Both name cases are listed, since the files use .JPG and .jpg.
    QDirIterator it(folder, {"*.jpg", "*.JPG"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    // Sorted so the comparison does not depend on directory order.
    found.sort();
    return found;
}

TEST(Corrections, TheNextRunFilesTheCorrectedPlanAndLeavesOutExcludedFiles) {
    WindowHarness h;
    const test::ExifTags june = {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};
    test::make_jpeg(h.src(QStringLiteral("DSC1.JPG")), 320, 240, june);
    test::make_jpeg(h.src(QStringLiteral("DSC2.JPG")), 330, 240, june);
    // No EXIF tags, so this file has no date and is skipped under the skip fallback.
    test::make_jpeg(h.src(QStringLiteral("vanha.jpg")), 300, 300);
    h.ui().fallback->setCurrentText(label_for_key(FALLBACK_LABELS(), FALLBACK_SKIP, FALLBACK_SKIP));
    h.fill_folders();
    ASSERT_TRUE(h.scan_and_wait());
    ASSERT_EQ(h.window().skipped_missing_date().size(), 1u);

    DateEditorWindow* editor = h.window().open_manual_date_editor();
    ASSERT_TRUE(editor);
    // May 1998 with no day goes to the 1998/05 folder.
    set_date(editor, "1998", "05", "Ei tiedossa");
    editor->apply_button()->click();
    ASSERT_EQ(h.window().records().size(), 3u);

    RecordList excluded;
    for (const RecordPtr& record : h.window().records())
        if (record->source.endsWith(QStringLiteral("DSC2.JPG"))) excluded.push_back(record);
    ASSERT_EQ(excluded.size(), 1u);
    // Excludes DSC2.JPG through the direct call, without a question.
    h.window().quick_exclude_records(excluded);

    ASSERT_TRUE(h.ui().run->isEnabled());
    h.dialogs().messages.clear();
    h.ui().run->click();
    ASSERT_TRUE(h.wait_idle());
    // Only the corrected file and DSC1 land in the destination; the excluded DSC2 is not copied.
    EXPECT_EQ(files_below(h.destination()),
              (QStringList{QStringLiteral("1998/05/vanha.jpg"), QStringLiteral("2024/06/DSC1.JPG")}));
    // The summary counts two copied files.
    EXPECT_TRUE(h.ui().summary->text().startsWith(QStringLiteral("Kopioitu 2 |")))
        << h.ui().summary->text().toStdString();
}

}  // namespace
}  // namespace arkistomo
