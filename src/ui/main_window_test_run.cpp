// The test run: a small sample of the preview copied into a separate test
// folder inside the destination, with the real run's options.

#include <QDateTime>
#include <QLineEdit>

#include "catalogue/formatting.h"
#include "platform/destination_checks.h"
#include "ui/main_window.h"
#include "ui/test_run_dialog.h"
#include "vocabulary/policies.h"

namespace arkistomo {

void PhotoSorterApp::open_test_dialog() {
    // Only while idle and with records. A stale preview is thrown away rather than tested, and the
    // user is told to make a new one.
    if (busy_ || records_.empty()) return;
    if (!preview_valid()) {
        invalidate_preview(
            QStringLiteral("Asetuksia muutettiin – tee uusi esikatselu ennen testiä."));
        return;
    }
    // The dialog gets the number of selected records and a callback that returns whether the test
    // actually started.
    test_dialog_ = new TestRunDialog(
        static_cast<int>(selected_records().size()),
        [this](SampleChoice choice) { return start_test_run(choice); }, this);
    test_dialog_->show();
}

bool PhotoSorterApp::start_test_run(SampleChoice choice) {
    // Busy is checked again because the dialog can call back later, after another operation has
    // begun.
    if (busy_) return false;
    const RecordList sample =
        test_sample(choice, records_, selected_records(), sample_random());
    if (sample.empty()) {
        dialogs_->warning(QStringLiteral("Testiin ei löytynyt käsiteltäviä tiedostoja."));
        return false;
    }
    const QString destination_text = ui_.destination->text().trimmed();
    if (destination_text.isEmpty()) {
        dialogs_->warning(QStringLiteral("Valitse ensin kohdekansio."));
        return false;
    }
    const QString destination = expand_home(destination_text);
    const QString folder = test_folder_path(destination, QDateTime::currentDateTime());
    // The sizes are summed as 64-bit byte counts. For sample files of 2, 3 and 5 MB, 10 MB is
    // needed; if disk_free_ reports 4 MB, the error names a shortfall of 6 MB. When disk_free_
    // gives no value, the check is skipped.
    std::int64_t needed = 0;
    for (const RecordPtr& record : sample) needed += record->size_bytes;
    if (const auto free = disk_free_(destination); free && *free < needed) {
        dialogs_->error(
            QStringLiteral("Testiä ei aloitettu: kohdelevyltä puuttuu arviolta %1 vapaata tilaa.")
                .arg(format_bytes(needed - *free)));
        return false;
    }
    if (!dialogs_->ask(
            QStringLiteral("Kopioidaan %1 tiedostoa testiä varten kansioon:\n\n%2\n\nAlkuperäisiä "
                           "ei poisteta.")
                .arg(format_number(static_cast<std::int64_t>(sample.size())), folder)))
        return false;

    SortRequest request;
    request.destination = folder;
    // Always a copy into the separate folder, whatever the window's mode, and only_new is forced
    // off; the other policies match the real run.
    request.mode = MODE_COPY;
    request.policies = sort_policies();
    request.policies.only_new = false;
    // The worker gets copies of the records, not the shared pointers.
    for (const RecordPtr& record : sample) request.records.push_back(*record);
    request.test_run = true;
    request.run_source = ui_.source->text();

    // The cancel flag is cleared before busy is set and the worker starts, so a cancel left over
    // from the last operation cannot stop this one.
    cancel_event_->store(false);
    set_busy(true, QStringLiteral("test"));
    set_progress(0);
    set_status(QStringLiteral("Tehdään turvallista testikopiota…"));
    set_summary(QStringLiteral(
        "Testi muodostaa erillisen kohdekansion. Tarkista lopputulos ennen varsinaista ajoa."));
    start_sort_worker(std::move(request));
    return true;
}

}  // namespace arkistomo
