// The preview: the table, the selected file's panel, the health label, the
// review card and the statistics that corrections recount.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeView>

#include "catalogue/formatting.h"
#include "catalogue/image_integrity.h"
#include "planning/target_layout.h"
#include "platform/destination_checks.h"
#include "preview/scan_summary.h"
#include "ui/desktop_open.h"
#include "ui/main_window.h"
#include "ui/preview_table.h"
#include "ui/styles.h"
#include "ui/thumbnail.h"
#include "ui/thumbnail_label.h"

namespace arkistomo {

namespace {

// Adds up every count in issue_counts. refresh_scan_statistics counts each distinct issue once per
// record, so this total counts issue occurrences, not files. For example, record A with {damaged,
// suspicious} and record B with {damaged} give damaged 2 and suspicious 1, so the total is 3.
std::int64_t issue_total(const ScanResult& result) {
    std::int64_t total = 0;
    for (const auto& entry : result.issue_counts) total += entry.second;
    return total;
}

// Linear search that returns the count of the first entry whose name matches. It returns 0 when
// the issue never occurred, so callers can test `> 0` without checking whether the entry exists.
int issue_count(const ScanResult& result, const QString& issue) {
    for (const auto& entry : result.issue_counts)
        if (entry.first == issue) return entry.second;
    return 0;
}

// Exactly 1 gives the singular text and more than 1 gives the plural with a formatted number. Zero
// or a negative value gives the generic text with no number, which update_review_panel also uses
// before any scan.
QString problems_button_text(std::int64_t issues) {
    if (issues == 1) return QStringLiteral("Tarkista 1 tiedosto");
    if (issues > 1) return QStringLiteral("Tarkista %1 tiedostoa").arg(format_number(issues));
    return QStringLiteral("Tarkista tiedostot");
}

}  // namespace

// Selection handling is re-run after the table refresh. When no row is selected, on_select_record
// returns early and the details panel keeps its old text.
void PhotoSorterApp::rebuild_preview_table() {
    refresh_preview_table(ui_.table, records_);
    // The details of a record that stays selected show what was corrected.
    on_select_record();
}

// The filter is recomputed from the current widget values on every call; nothing about the filter
// is stored between calls.
void PhotoSorterApp::apply_table_filter() {
    filter_preview_table(ui_.table, ui_.table_filter->text(), ui_.issues_only->isChecked());
}

// Recounts the counters from records_ and skipped_missing_date_ after corrections, and does
// nothing before the first scan. The summary, the review card and the health label are then
// redrawn in that order. update_health_status redraws the review card again itself.
void PhotoSorterApp::refresh_scan_statistics() {
    if (!scan_result_) return;
    ScanResult& result = *scan_result_;
    // The result speaks for the lists the corrections changed.
    result.records = records_;
    result.skipped_missing_date = skipped_missing_date_;
    // uncertain_count looks only at records_. The date-source counters and issue counts below also
    // include records skipped for a missing date.
    result.uncertain_count = 0;
    for (const RecordPtr& record : records_)
        if (!record->capture_date) ++result.uncertain_count;
    result.manual_date_count = 0;
    result.filename_date_count = 0;
    result.cloud_sidecar_count = 0;
    result.live_photo_count = 0;
    result.issue_counts.clear();
    // Iterating both lists means a skipped record still adds to the manual, filename,
    // cloud-sidecar and live-photo totals and to the issue counts.
    for (const RecordList* list : {&records_, &skipped_missing_date_}) {
        for (const RecordPtr& record : *list) {
            if (record->date_source == DATE_SOURCE_MANUAL) ++result.manual_date_count;
            if (record->date_source == DATE_SOURCE_FILENAME) ++result.filename_date_count;
            if (record->date_source == DATE_SOURCE_CLOUD_SIDECAR) ++result.cloud_sidecar_count;
            if (record->date_source == DATE_SOURCE_LIVE_PHOTO) ++result.live_photo_count;
            // Each distinct issue counts once per record.
            QSet<QString> seen;
            for (const QString& issue : record->issues) {
                if (seen.contains(issue)) continue;
                seen.insert(issue);
                count_issue(result.issue_counts, issue);
            }
        }
    }
    // The summary is rebuilt with the device grouping policy currently chosen in the window, not
    // the one the scan ran with.
    set_summary(build_scan_summary(result, device_grouping_policy()));
    update_review_panel();
    update_health_status();
}

// Cases are checked in this order: busy, no scan, no media, blocking issues, other issues, all
// good. The busy case returns without touching the review card; every other path refreshes it.
void PhotoSorterApp::update_health_status() {
    if (busy_) {
        set_health(QStringLiteral("Työ käynnissä"), role::HEALTH_BUSY);
        return;
    }
    if (!scan_result_) {
        set_health(QStringLiteral("Valmis aloittamaan"), role::HEALTH_GOOD);
        update_review_panel();
        return;
    }
    // n is the occurrence total from issue_total. Any single unreadable, damaged or
    // suspicious-date issue raises the bad role; other issue types alone only warn.
    const std::int64_t n = issue_total(*scan_result_);
    // Nothing to sort is not a state to start a run from; the status line
    // says why nothing was found.
    if (scan_result_->total_media == 0)
        set_health(QStringLiteral("Kuvia tai videoita ei löytynyt"), role::HEALTH_WARNING);
    else if (issue_count(*scan_result_, ISSUE_UNREADABLE_IMAGE) > 0 ||
             issue_count(*scan_result_, ISSUE_DAMAGED_IMAGE) > 0 ||
        issue_count(*scan_result_, ISSUE_SUSPICIOUS_DATE) > 0)
        set_health(QStringLiteral("Tarkista %1 huomiota").arg(format_number(n)), role::HEALTH_BAD);
    else if (n > 0)
        set_health(QStringLiteral("%1 tarkistettavaa").arg(format_number(n)), role::HEALTH_WARNING);
    else
        set_health(QStringLiteral("Valmis järjestelyyn"), role::HEALTH_GOOD);
    // The card repeats the same issue total, so it is refreshed whenever the health label changes.
    update_review_panel();
}

// Totals come from scan_result_, while the device and excluded counts are taken from records_ at
// this moment. Free space is queried anew on each call.
void PhotoSorterApp::update_review_panel() {
    if (!scan_result_) {
        ui_.review_card->setText(
            QStringLiteral("Valitse lähdekansio ja kohdekansio. Ohjelma näyttää esikatselun ennen "
                           "kuin mitään kopioidaan tai "
                           "siirretään."));
        ui_.problems->setText(problems_button_text(0));
        return;
    }
    const ScanResult& result = *scan_result_;
    // Distinct device names over records_ only, skipping empty names and UNKNOWN_DEVICE. For
    // example, "A", "A", "" and UNKNOWN_DEVICE count as 1.
    QSet<QString> devices;
    int excluded = 0;
    for (const RecordPtr& record : records_) {
        if (!record->device_name.isEmpty() && record->device_name != UNKNOWN_DEVICE)
            devices.insert(record->device_name);
        // Records marked excluded_from_run are counted here. Their segment is added to the card
        // only when the count is above zero.
        if (record->excluded_from_run) ++excluded;
    }
    const std::int64_t issues = issue_total(result);
    const QString separator = QStringLiteral("  |  ");
    QString card = QStringLiteral("%1 tiedostoa").arg(format_number(result.total_media)) +
                   separator + format_bytes(result.total_bytes) + separator +
                   QStringLiteral("Kuvat %1").arg(format_number(result.image_count)) + separator +
                   QStringLiteral("Videot %1").arg(format_number(result.video_count)) + separator +
                   QStringLiteral("RAW %1").arg(format_number(result.raw_count)) + separator +
                   QStringLiteral("Laitteita %1").arg(format_number(devices.size())) + separator +
                   QStringLiteral("Tarkistettavaa %1").arg(format_number(issues));
    if (excluded > 0)
        card +=
            separator + QStringLiteral("Ohitetaan tässä ajossa %1").arg(format_number(excluded));
    // Free space is shown only when a destination is typed and disk_free_ returns a value. The
    // trimmed text is passed as typed, without expand_home.
    const QString destination = ui_.destination->text().trimmed();
    if (!destination.isEmpty()) {
        if (const auto free = disk_free_(destination))
            card += separator + QStringLiteral("Kohdelevyllä vapaana %1").arg(format_bytes(*free));
    }
    ui_.review_card->setText(card);
    ui_.problems->setText(problems_button_text(issues));
}

// A record without a capture date goes to the uncertain target, which ignores structure, date
// precision and month format. Both branches read the policies from the current widgets.
QString PhotoSorterApp::build_target_for_record(const MediaRecord& record) const {
    const QString grouping = device_grouping_policy();
    const bool separate = ui_.separate_media->isChecked();
    if (!record.capture_date)
        return build_uncertain_target(grouping, record.device_name, separate, record.media_type);
    return build_relative_target(*record.capture_date, structure_policy(), record.date_precision,
                                 month_format_policy(), grouping, record.device_name, separate,
                                 record.media_type);
}

// Row ids index records_ only. Negative or out-of-range ids are dropped silently, so the result
// can be shorter than the table selection.
RecordList PhotoSorterApp::selected_records() const {
    RecordList selected;
    for (int id : selected_row_ids(ui_.table))
        if (id >= 0 && static_cast<std::size_t>(id) < records_.size())
            selected.push_back(records_[id]);
    return selected;
}

// The first selected row in the order selected_row_ids gives, or nullptr when nothing maps to a
// record.
RecordPtr PhotoSorterApp::selected_record() const {
    const RecordList selected = selected_records();
    return selected.empty() ? nullptr : selected.front();
}

// Collects the undated records from records_ first, then from skipped_missing_date_.
RecordList PhotoSorterApp::unresolved_records() const {
    RecordList unresolved;
    for (const RecordList* list : {&records_, &skipped_missing_date_})
        for (const RecordPtr& record : *list)
            if (!record->capture_date) unresolved.push_back(record);
    return unresolved;
}

// With no selection nothing is cleared. The open buttons are enabled only while no work is
// running.
void PhotoSorterApp::on_select_record() {
    const RecordPtr record = selected_record();
    if (!record) return;
    ui_.details->setText(record_details_text(*record));
    ui_.open_source->setEnabled(!busy_);
    ui_.open_target->setEnabled(!busy_);
    show_thumbnail(*record);
}

// thumbnail_ is reset first so that a failed build does not leave the previous picture in the
// member. A null image shows the thumbnail's text instead.
void PhotoSorterApp::show_thumbnail(const MediaRecord& record) {
    thumbnail_ = QPixmap();
    const Thumbnail thumbnail = make_thumbnail(record);
    if (thumbnail.image.isNull()) {
        clear_thumbnail(thumbnail.text);
        return;
    }
    thumbnail_ = QPixmap::fromImage(thumbnail.image);
    ui_.image->show_picture(thumbnail_);
}

// open_path_ returns an empty string on success; any text is shown in an error dialog.
void PhotoSorterApp::open_path(const QString& path) {
    const QString error = open_path_(path);
    if (!error.isEmpty())
        dialogs_->error(QStringLiteral("Kohteen avaaminen epäonnistui: %1").arg(error));
}

void PhotoSorterApp::open_selected_source() {
    if (const RecordPtr record = selected_record()) open_path(record->source);
}

// The record's relative_target is converted to forward slashes so QDir can join it under the
// expanded destination, then the result is turned back to native separators. The folder is created
// first because it may not exist before a run, and a creation error stops before opening.
void PhotoSorterApp::open_selected_target() {
    const RecordPtr record = selected_record();
    const QString destination = ui_.destination->text().trimmed();
    if (!record || destination.isEmpty()) return;
    const QString folder = QDir::toNativeSeparators(
        QDir(expand_home(destination))
            .filePath(QDir::fromNativeSeparators(record->relative_target)));
    const QString error = make_folder(folder);
    if (!error.isEmpty()) {
        dialogs_->error(QStringLiteral("Kohteen avaaminen epäonnistui: %1").arg(error));
        return;
    }
    open_path(folder);
}

// Opens the expanded destination, creating it first. An empty field does nothing, and a creation
// error is shown instead of opening.
void PhotoSorterApp::open_destination() {
    const QString destination = ui_.destination->text().trimmed();
    if (destination.isEmpty()) return;
    const QString folder = QDir::toNativeSeparators(expand_home(destination));
    const QString error = make_folder(folder);
    if (!error.isEmpty()) {
        dialogs_->error(QStringLiteral("Kohteen avaaminen epäonnistui: %1").arg(error));
        return;
    }
    open_path(folder);
}

}  // namespace arkistomo
