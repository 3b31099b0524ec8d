// The technical error report: saved where the user chooses, masked, and
// opened on request.

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QSaveFile>

#include "catalogue/heif_image.h"
#include "catalogue/video_probe.h"
#include "platform/destination_checks.h"
#include "transfer/error_report.h"
#include "transfer/run_reports.h"
#include "ui/main_window.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

// Writes the whole text or nothing; gives "" or the reason it failed.
QString write_report(const QString& path, const QString& text) {
    // QSaveFile writes into a temporary file and replaces the file at path only on commit, so a
    // failed open or commit leaves any earlier file there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    file.write(text.toUtf8());
    if (!file.commit()) return file.errorString();
    return QString();
}

}  // namespace

// One timestamp serves both the suggested file name and the report's own time, so the two always
// match.
void PhotoSorterApp::create_error_report() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString destination = ui_.destination->text().trimmed();
    QString start_folder = QDir::homePath();
    // With a destination typed, the save dialog starts in that destination's reports folder. With
    // the field empty, it starts in the home folder.
    if (!destination.isEmpty()) {
        try {
            start_folder = reports_directory(expand_home(destination));
        } catch (...) {
            // A report folder that cannot be made: the dialog starts at home.
        }
    }
    SaveFileRequest request;
    request.title = QStringLiteral("Tallenna tekninen virheraportti");
    request.start_folder = start_folder;
    request.default_name = error_report_file_name(now);
    request.default_extension = QStringLiteral(".txt");
    request.filter = QStringLiteral("Tekstitiedosto (*.txt)");
    // A cancelled dialog gives no path, and nothing is written or shown.
    const std::optional<QString> path = dialogs_->save_file(request);
    if (!path) return;

    ErrorReportFacts facts;
    facts.now = now;
    facts.system = operating_system_text();
    facts.runtime = runtime_text();
    facts.video_reader_version = video_reader_version();
    facts.heif_reader_version = heif_reader_version();
    // The report lists only the checked media types, always in the order images, RAW, videos,
    // sidecars, whatever order the user ticked them.
    const std::pair<QCheckBox*, QString> types[] = {{ui_.include_images, MEDIA_IMAGE},
                                                    {ui_.include_raw, MEDIA_RAW},
                                                    {ui_.include_videos, MEDIA_VIDEO},
                                                    {ui_.include_sidecars, MEDIA_SIDECAR}};
    for (const auto& [check, type] : types)
        if (check->isChecked()) facts.media_types << type;
    facts.excluded_folders = ui_.excluded_folders->text();
    facts.last_errors = last_errors_;

    // The question about opening the report comes only after a successful commit. A failure shows
    // the reason text from write_report instead.
    const QString error = write_report(*path, error_report_text(facts));
    if (!error.isEmpty()) {
        dialogs_->error(QStringLiteral("Virheraportin tallennus epäonnistui: %1").arg(error));
        return;
    }
    if (dialogs_->ask(
            QStringLiteral("Virheraportti tallennettiin:\n%1\n\nAvataanko se nyt?").arg(*path)))
        open_path(*path);
}

}  // namespace arkistomo
