// Which control calls what, and the context help behind the "?" buttons.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <array>

#include "ui/help_window.h"
#include "ui/main_window.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

// Binds the main window's buttons and a few other controls to their handlers, and shows the help
// behind the "?" buttons. HELP_TOPICS is a fixed table of topic keys, titles and texts.
// connect_controls gives the i-th context-help button the i-th key, and show_context_help finds
// that key again and shows its text in an information dialog. The general help buttons instead
// read a help document from the data folder into a HelpWindow. That window's own action passes the
// file path to open_help_file, which hands it to the platform's opener.
struct HelpTopic {
    const char* topic;
    const char* title;
    const char* text;
};

// Order matters: entry i belongs to ui_.context_help[i]. So copy_move is the button in the mode
// line (slot 0), and structure, months and devices are the option-line buttons in slots 1 to 3.
// Keys are ASCII; titles and texts are decoded as UTF-8 when shown.
const std::array<HelpTopic, 4> HELP_TOPICS = {{
    {"copy_move", "Kopioi vai siirrä",
     "Kopioi on turvallinen oletus: alkuperäiset säilyvät ennallaan. Siirrä poistaa alkuperäisen "
     "vasta, kun "
     "kohdekopio on varmennettu onnistuneeksi."},
    {"structure", "Kansiorakenne",
     "Vuosi → Kuukausi on useimmille selkein. Valitse myös Päivä, jos haluat erottaa samassa "
     "kuussa otetut "
     "kuvat tarkemmin."},
    {"months", "Kuukausien nimet",
     "Muoto 06 Kesäkuu on selkeä ja pysyy Windowsissa kalenterijärjestyksessä. Pelkkä Kesäkuu "
     "järjestyy "
     "aakkosiin."},
    {"devices", "Laitejako",
     "Laitejako tekee esimerkiksi Sony a6700-, Google Pixel- ja Kuvakaappaukset-kansiot. Jos "
     "metatieto "
     "puuttuu, ohjelma käyttää tarvittaessa Tuntematon laite -kansiota."},
}};

}  // namespace

void PhotoSorterApp::connect_controls() {
    // Takes a pointer to a parameterless member and gives each button its own lambda that calls it
    // on this, so the clicked(bool) argument is dropped.
    auto on_click = [this](QPushButton* button, auto handler) {
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    on_click(ui_.about, &PhotoSorterApp::show_about);
    on_click(ui_.choose_source, &PhotoSorterApp::choose_source);
    on_click(ui_.choose_destination, &PhotoSorterApp::choose_destination);
    on_click(ui_.advanced_toggle, &PhotoSorterApp::toggle_advanced);
    on_click(ui_.utilities_toggle, &PhotoSorterApp::toggle_utilities);
    on_click(ui_.scan, &PhotoSorterApp::scan);
    on_click(ui_.import_new, &PhotoSorterApp::import_new_media);
    on_click(ui_.cancel, &PhotoSorterApp::request_cancel);
    on_click(ui_.open_destination, &PhotoSorterApp::open_destination);
    on_click(ui_.html_report, &PhotoSorterApp::open_last_html_report);
    on_click(ui_.conflicts, &PhotoSorterApp::check_target_conflicts);
    on_click(ui_.duplicates, &PhotoSorterApp::find_duplicates);
    on_click(ui_.similar, &PhotoSorterApp::find_similar_images);
    on_click(ui_.header_help, &PhotoSorterApp::show_general_help);
    on_click(ui_.utilities_help, &PhotoSorterApp::show_general_help);
    on_click(ui_.update_check, &PhotoSorterApp::check_for_updates);
    on_click(ui_.error_report, &PhotoSorterApp::create_error_report);
    on_click(ui_.open_source, &PhotoSorterApp::open_selected_source);
    on_click(ui_.open_target, &PhotoSorterApp::open_selected_target);
    on_click(ui_.run, &PhotoSorterApp::run_sorting);
    on_click(ui_.undo, &PhotoSorterApp::undo_last_move);
    on_click(ui_.history, &PhotoSorterApp::show_history);
    on_click(ui_.resume, &PhotoSorterApp::resume_interrupted_run);
    on_click(ui_.test_run, &PhotoSorterApp::open_test_dialog);
    on_click(ui_.target_tree, &PhotoSorterApp::show_target_tree);
    on_click(ui_.alias_editor, &PhotoSorterApp::open_device_alias_editor);
    on_click(ui_.profile_save, &PhotoSorterApp::save_profile_prompt);
    on_click(ui_.profile_load, &PhotoSorterApp::load_selected_profile);
    on_click(ui_.profile_delete, &PhotoSorterApp::delete_selected_profile);
    on_click(ui_.problems, &PhotoSorterApp::show_problems);
    connect(ui_.fix_dates, &QPushButton::clicked, this, [this] { open_manual_date_editor(); });
    // Each lambda keeps its own copy of the key, so every button stays tied to its topic after the
    // loop ends.
    for (std::size_t i = 0; i < HELP_TOPICS.size(); ++i) {
        const QString topic = QString::fromLatin1(HELP_TOPICS[i].topic);
        connect(ui_.context_help[i], &QPushButton::clicked, this,
                [this, topic] { show_context_help(topic); });
    }
    // The selection model is fetched after build_ui has configured the table. The filter text and
    // the issues-only box both rerun the same filter.
    connect(ui_.table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PhotoSorterApp::on_select_record);
    connect(ui_.table_filter, &QLineEdit::textChanged, this, &PhotoSorterApp::apply_table_filter);
    connect(ui_.issues_only, &QCheckBox::toggled, this, &PhotoSorterApp::apply_table_filter);
}

void PhotoSorterApp::show_context_help(const QString& topic) {
    for (const HelpTopic& entry : HELP_TOPICS) {
        if (topic == QLatin1String(entry.topic)) {
            dialogs_->show_message(MessageKind::Information, QString::fromUtf8(entry.title),
                                   QString::fromUtf8(entry.text));
            return;
        }
    }
    // A key that is not in the table falls through to a generic note that points to the fuller
    // guide.
    dialogs_->show_message(
        MessageKind::Information, QStringLiteral("Ohje"),
        QStringLiteral("Avaa tarvittaessa laajempi käyttöohje Lisätoiminnot-osiosta."));
}

void PhotoSorterApp::show_general_help() {
    show_help_document(HELP_FILE_NAME, QStringLiteral("Arkistomon ohje"));
}

void PhotoSorterApp::show_help_document(const QString& file_name, const QString& title) {
    const QString path = QDir::toNativeSeparators(QDir(data_folder_).filePath(file_name));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs_->error(QStringLiteral("Ohjetiedostoa ei löytynyt:\n%1").arg(path));
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    // QString::fromUtf8 keeps a leading byte-order mark as U+FEFF; removing it keeps an invisible
    // first character out of the window.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // Each call creates a new window parented to the main window. The callback keeps the path, so
    // the window's open action reaches the same file.
    help_window_ = new HelpWindow(title, text, [this, path] { open_help_file(path); }, this);
    help_window_->show();
    set_status(QStringLiteral("Avattiin ohje: %1").arg(title));
}

void PhotoSorterApp::open_help_file(const QString& path) {
#ifdef Q_OS_WIN
    const QString target = path;
#else
    // Off Windows, the path is passed as a file URL of its absolute form; on Windows, the native
    // path is passed unchanged.
    const QString target = QUrl::fromLocalFile(QDir(path).absolutePath()).toString();
#endif
    // An empty result means success; any other text is shown as the reason in an error dialog.
    const QString error = open_path_(target);
    if (!error.isEmpty())
        dialogs_->error(QStringLiteral("Ohjetiedoston avaaminen epäonnistui:\n%1").arg(error));
}

}  // namespace arkistomo
