// The update check in the window: started by the user, answered by the
// tool queue, never blocking other work.

#include <QLineEdit>
#include <QPushButton>

#include "storage/json_values.h"
#include "ui/background_work.h"
#include "ui/main_window.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

void PhotoSorterApp::check_for_updates() {
    // A blank configured address shows a notice and starts no worker.
    const QString url = update_url_.trimmed();
    if (url.isEmpty()) {
        dialogs_->information(QStringLiteral(
            "Päivitysosoitetta ei ole määritetty. Katso JULKAISUOHJE_2_0_1.txt."));
        return;
    }
    set_status(QStringLiteral("Tarkistetaan päivitystietoja…"));
    // The running flag and the disabled button stop repeat clicks; set_busy is not used, so other
    // work stays available while the fetch runs.
    update_check_running_ = true;
    ui_.update_check->setEnabled(false);
    start_background_work([url, queue = tool_events_] {
        // The fetch result is posted to the tool queue and handled by
        // handle_tool_event(UpdateDone).
        queue->post(fetch_update_document(url));
    });
}

void PhotoSorterApp::handle_tool_event(const UpdateDone& event) {
    // The flag is cleared first so refresh_tool_buttons can enable the button again, but only if
    // the window is idle.
    update_check_running_ = false;
    refresh_tool_buttons();
    if (!event.error.isEmpty()) {
        set_status(QStringLiteral("Päivitystietoja ei saatu."));
        dialogs_->information(QStringLiteral("Päivitystietoja ei voitu hakea. Tarkista "
                                             "internetyhteys tai päivitysosoite.\n\nTekninen tieto: ") +
                              event.error);
        return;
    }
    const QString remote = json_member_text(event.document, "version");
    const QString notes = json_member_text(event.document, "notes");
    const QString link = json_member_text(event.document, "download_url");
    // A missing version, or one that is not newer than the running one, counts as up to date.
    if (remote.isEmpty() || semver(remote) <= semver(APP_VERSION)) {
        set_status(QStringLiteral("Käytössä on uusin saatavilla oleva versio."));
        dialogs_->information(
            QStringLiteral("Käytössä on uusin saatavilla oleva versio (%1).").arg(APP_VERSION));
        return;
    }
    QString message =
        QStringLiteral("Uusi versio %1 on saatavilla. Nykyinen versio on %2.").arg(remote, APP_VERSION);
    if (!notes.isEmpty()) message += QStringLiteral("\n\n") + notes;
    // Only a web page is opened: the address comes from outside.
    const bool offer = !link.isEmpty() && is_web_address(link);
    if (offer && dialogs_->ask(message + QStringLiteral("\n\nAvataanko lataussivu?")))
        open_path(link.trimmed());
    else
        dialogs_->information(message);
    // The status line is set whether or not the page was opened.
    set_status(QStringLiteral("Uusi versio %1 on saatavilla.").arg(remote));
}

}  // namespace arkistomo
