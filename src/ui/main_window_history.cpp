// The run history of the chosen destination, shown in its own window.

#include <QLineEdit>

#include "platform/destination_checks.h"
#include "transfer/run_history.h"
#include "ui/history_window.h"
#include "ui/main_window.h"

namespace arkistomo {

// Opens the run history of the destination typed in the main window. An empty field, or a folder
// with no history entries, ends with an information message. Otherwise the loaded entries and the
// home-expanded folder go to a new HistoryWindow, whose open and restore actions call back into
// open_path and restore_manifest.
void PhotoSorterApp::show_history() {
    const QString destination_text = ui_.destination->text().trimmed();
    if (destination_text.isEmpty()) {
        dialogs_->information(
            QStringLiteral("Valitse kohdekansio, jonka ajohistorian haluat nähdä."));
        return;
    }
    const QString destination = expand_home(destination_text);
    std::vector<nlohmann::ordered_json> entries = load_history(destination);
    if (entries.empty()) {
        dialogs_->information(QStringLiteral("Ajohistoriaa ei löytynyt tästä kohdekansiosta."));
        return;
    }
    HistoryActions actions;
    actions.open_path = [this](const QString& path) { open_path(path); };
    actions.restore = [this](const QString& folder, const QString& manifest) {
        restore_manifest(folder, manifest);
    };
    history_window_ =
        new HistoryWindow(std::move(entries), destination, *dialogs_, std::move(actions), this);
    history_window_->show();
}

}  // namespace arkistomo
