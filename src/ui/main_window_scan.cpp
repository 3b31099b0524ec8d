// Choosing the folders and starting a scan: the scan button, the import
// shortcut, cancelling, and the small boxes of the header.

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/flag_scope.h"
#include "platform/destination_checks.h"
#include "ui/background_work.h"
#include "ui/main_window.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

// Where a folder chooser opens: the folder already typed, when it exists.
QString start_folder(const QLineEdit* entry) {
    // The text is trimmed and expanded before checking. Empty text, or a path that is not an
    // existing directory, gives an empty string so the chooser opens at its own default.
    const QString typed = expand_home(entry->text().trimmed());
    return !typed.isEmpty() && QFileInfo(typed).isDir() ? typed : QString();
}

}  // namespace

// The field changes only when the chooser returns a folder; cancelling keeps the typed text.
void PhotoSorterApp::choose_source() {
    if (auto folder =
            dialogs_->choose_folder(QStringLiteral("Valitse kuva- ja videotiedostojen lähdekansio"),
                                    start_folder(ui_.source)))
        ui_.source->setText(*folder);
}

void PhotoSorterApp::choose_destination() {
    if (auto folder = dialogs_->choose_folder(
            QStringLiteral("Valitse järjestettyjen tiedostojen kohdekansio"),
            start_folder(ui_.destination)))
        ui_.destination->setText(*folder);
}

// The free function receives the raw field texts, warned_safety_ and prompts that route its
// questions through dialogs_. An empty result makes every caller stop.
std::optional<FolderPair> PhotoSorterApp::validate_folders() {
    DialogValidationPrompts prompts(*dialogs_);
    return arkistomo::validate_folders(ui_.source->text(), ui_.destination->text(), warned_safety_,
                                       prompts);
}

// The preview signature is taken from the same option values handed to the worker, so it describes
// exactly the options this scan used.
void PhotoSorterApp::scan() {
    if (busy_) return;
    const std::optional<FolderPair> folders = validate_folders();
    if (!folders) return;
    const OptionValues values = current_options();
    const PreviewSignature signature = arkistomo::preview_signature(values, settings_.device_aliases());
    {
        // The option listeners stay quiet while the old preview goes.
        FlagScope quiet(trace_suspended_);
        // Inside the scope trace_suspended_ is set, so schedule_settings_save ignores changes
        // caused by dropping the old preview.
        invalidate_preview(QStringLiteral("Luetaan kuva- ja videotiedostojen tietoja…"));
    }
    // The flag is cleared before starting so that a cancel requested during earlier work does not
    // stop this scan at once.
    cancel_event_->store(false);
    set_busy(true, QStringLiteral("scan"));
    set_summary(QStringLiteral("Skannaus on käynnissä. Keskeytys pysäyttää sen turvallisesti."));
    start_scan_worker(scan_options(values, folders->source, folders->destination, settings_.device_aliases()),
                      signature);
}

void PhotoSorterApp::start_scan_worker(const ScanOptions& options,
                                       const PreviewSignature& signature) {
    // Everything the worker touches is copied or shared here; never the window.
    start_background_work([options, signature, cancel = cancel_event_,
                           sink = scan_event_sink(events_), environment = scan_environment_] {
        // The worker gets copies of the options and signature and shared handles to the cancel
        // flag, event sink and environment, so it never reaches into the window.
        scan_worker(options, signature, *cancel, sink, environment);
    });
}

// Asks only for folders whose fields are empty. Cancelling either chooser stops before the mode
// changes, though a source already chosen stays in its field. scan() still applies its own busy
// check and folder validation.
void PhotoSorterApp::import_new_media() {
    if (busy_) return;
    if (ui_.source->text().trimmed().isEmpty()) {
        auto folder = dialogs_->choose_folder(
            QStringLiteral("Valitse uusien kuvien ja videoiden lähdekansio"), QString());
        if (!folder) return;
        ui_.source->setText(*folder);
    }
    if (ui_.destination->text().trimmed().isEmpty()) {
        auto folder =
            dialogs_->choose_folder(QStringLiteral("Valitse kuva-arkiston kohdekansio"), QString());
        if (!folder) return;
        ui_.destination->setText(*folder);
    }
    ui_.copy_mode->setChecked(true);
    ui_.only_new->setChecked(true);
    set_advanced_visible(true);
    set_status(QStringLiteral(
        "Tuontitila valittu: kopioi turvallisesti ja tuo vain uudet. Tehdään ensin esikatselu."));
    scan();
}

// Only sets the shared flag that the worker reads; the button is disabled so the request is not
// repeated.
void PhotoSorterApp::request_cancel() {
    if (!busy_) return;
    cancel_event_->store(true);
    ui_.cancel->setEnabled(false);
    set_status(
        QStringLiteral("Keskeytystä pyydetty – nykyinen tiedosto viimeistellään turvallisesti."));
}

// The stored path is opened only if the file still exists. A missing file and no report this
// session give the same message.
void PhotoSorterApp::open_last_html_report() {
    if (last_html_report_ && QFileInfo(*last_html_report_).isFile()) {
        open_path(*last_html_report_);
        return;
    }
    dialogs_->information(QStringLiteral("HTML-raporttia ei ole vielä tässä istunnossa luotu."));
}

void PhotoSorterApp::show_about() {
    dialogs_->information(
        QStringLiteral(
            "Arkistomo %1\n\nPaikallinen Windows-ohjelma kuvien ja videoiden turvalliseen "
            "järjestämiseen. Tiedostoja ei lähetetä verkkoon.\n\nOhje ja päivitystarkistus ovat "
            "aina näkyvissä ohjelman yläpalkissa. Päivitystarkistus hakee vain version, "
            "latausosoitteen ja julkaisumuistiinpanot käyttäjän painaessa painiketta.")
            .arg(APP_VERSION));
}

}  // namespace arkistomo
