// The user's corrections to the preview: the manual date editor, the
// problems window and its quick fixes. They change the records in place,
// so the preview and its signature stay valid, and they never touch files.
//
// A running worker reads its own copy of the records, but what it reports
// back is matched to the preview it started from; so while an operation
// runs no correction changes a record, and a correction never ends the
// operation's busy state.

#include <QLineEdit>

#include "catalogue/device_names.h"
#include "catalogue/formatting.h"
#include "ui/date_editor_window.h"
#include "ui/main_window.h"
#include "ui/problems_window.h"

namespace arkistomo {

namespace {

QString count_text(const RecordList& records) {
    return format_number(static_cast<std::int64_t>(records.size()));
}

TargetPlanner current_planner(const PhotoSorterApp& app) {
    return [&app](const MediaRecord& record) { return app.build_target_for_record(record); };
}

}  // namespace

// The buttons follow the changed lists as at the end of an operation, so a
// skipped file that now has a target makes the run possible.
void PhotoSorterApp::finish_correction(const QString& status) {
    rebuild_preview_table();
    refresh_scan_statistics();
    set_busy(false);
    set_status(status);
}

bool PhotoSorterApp::refuse_correction(const std::shared_ptr<ScanResult>& opened_for) {
    if (busy_) {
        dialogs_->warning(QStringLiteral("Tietoja ei voi muuttaa, kun toiminto on käynnissä. "
                                         "Odota, että se päättyy, ja yritä sitten uudelleen."));
        return true;
    }
    // A window opened on an earlier preview holds records that no longer
    // take part in anything; changing them would report a correction that
    // the plan never sees.
    if (!opened_for || opened_for != scan_result_) {
        dialogs_->warning(QStringLiteral("Esikatselu on vaihtunut tämän ikkunan avaamisen jälkeen. "
                                         "Sulje ikkuna ja avaa se uudelleen."));
        return true;
    }
    return false;
}

DateEditorWindow* PhotoSorterApp::open_manual_date_editor(std::optional<RecordList> preset_records) {
    if (busy_) return nullptr;
    RecordList candidates = preset_records ? *preset_records : selected_records();
    if (candidates.empty()) candidates = unresolved_records();
    if (candidates.empty()) {
        dialogs_->information(
            QStringLiteral("Valitse esikatselusta tiedostoja tai avaa Tarkista ongelmat."));
        return nullptr;
    }
    auto* editor = new DateEditorWindow(*this, unique_by_source(candidates), this);
    editor->show();
    return editor;
}

void PhotoSorterApp::apply_manual_changes(const RecordList& chosen,
                                          const RecordCorrection& correction) {
    if (busy_) return;
    apply_record_correction(chosen, correction, PreviewLists{records_, skipped_missing_date_},
                            current_planner(*this));
    finish_correction(QStringLiteral("Tiedot päivitettiin %1 tiedostolle.").arg(count_text(chosen)));
}

ProblemsWindow* PhotoSorterApp::show_problems() {
    if (!scan_result_) return nullptr;
    auto* window =
        new ProblemsWindow(*this, problem_records(records_, skipped_missing_date_), this);
    window->show();
    return window;
}

void PhotoSorterApp::quick_use_default_device(const RecordList& records) {
    if (refuse_correction(scan_result_)) return;
    QString device = ui_.default_device->text().trimmed();
    if (device.isEmpty()) {
        device = dialogs_
                     ->ask_text(QStringLiteral("Aseta oletuslaite"),
                                QStringLiteral("Anna laitenimi valituille tiedostoille, esimerkiksi "
                                               "Google Pixel 7 Pro:"),
                                QString())
                     .value_or(QString());
    }
    device = clean_folder_component(device, QString());
    if (device.isEmpty()) return;
    apply_device_to_records(records, device,
                            current_planner(*this));
    finish_correction(QStringLiteral("Laitetieto asetettiin %1 tiedostolle.").arg(count_text(records)));
}

void PhotoSorterApp::quick_mark_uncertain(const RecordList& records) {
    if (refuse_correction(scan_result_)) return;
    mark_records_uncertain(records, PreviewLists{records_, skipped_missing_date_},
                           current_planner(*this));
    finish_correction(QStringLiteral("%1 tiedostoa merkitty Päivämäärä epävarma -kansioon.")
                   .arg(count_text(records)));
}

void PhotoSorterApp::quick_exclude_records(const RecordList& records) {
    if (refuse_correction(scan_result_)) return;
    for (const RecordPtr& record : records) record->excluded_from_run = true;
    finish_correction(QStringLiteral("%1 tiedostoa ohitetaan tässä järjestelyajossa käyttäjän pyynnöstä.")
                   .arg(count_text(records)));
}

}  // namespace arkistomo
