#pragma once
// The controls of the main window, created once by its layout and owned by
// Qt's parent tree. Every control also carries an object name (given in the
// comment) so that tests and later windows can find it.

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTreeView;
class QWidget;

namespace arkistomo {

class ThumbnailLabel;

struct MainWindowWidgets {
    // Header band.
    QLabel* title = nullptr;              // "title_label"
    QLabel* health = nullptr;             // "health_label"
    QPushButton* header_help = nullptr;   // "header_help_button": "Ohje"
    QPushButton* update_check = nullptr;  // "update_check_button": "Tarkista päivitykset"
    QPushButton* about = nullptr;         // "about_button": "Tietoja"
    QLabel* subtitle = nullptr;           // "subtitle_label"

    std::array<QLabel*, 3> steps{};  // "step_label_1" … "step_label_3"

    // Group "1. Valitse kuvat ja kohde".
    QLineEdit* source = nullptr;                // "source_entry"
    QPushButton* choose_source = nullptr;       // "choose_source_button"
    QLineEdit* destination = nullptr;           // "destination_entry"
    QPushButton* choose_destination = nullptr;  // "choose_destination_button"
    QRadioButton* copy_mode = nullptr;          // "copy_radio"
    QRadioButton* move_mode = nullptr;          // "move_radio"
    QComboBox* structure = nullptr;             // "structure_combo"
    QComboBox* month_format = nullptr;          // "month_format_combo"
    QComboBox* device_grouping = nullptr;       // "device_grouping_combo"
    QPushButton* advanced_toggle = nullptr;     // "advanced_toggle"

    // Group "Lisäasetukset".
    QGroupBox* advanced = nullptr;           // "advanced_group"
    QCheckBox* subfolders = nullptr;         // "subfolders_check"
    QCheckBox* only_new = nullptr;           // "only_new_check"
    QCheckBox* separate_media = nullptr;     // "separate_media_check"
    QLineEdit* default_device = nullptr;     // "default_device_entry"
    QPushButton* alias_editor = nullptr;     // "alias_editor_button"
    QLabel* device_hint = nullptr;           // "device_hint"
    QComboBox* fallback = nullptr;           // "fallback_combo"
    QComboBox* duplicate = nullptr;          // "duplicate_combo"
    QComboBox* rename = nullptr;             // "rename_combo"
    QComboBox* verify = nullptr;             // "verify_combo"
    QLabel* fallback_hint = nullptr;         // "fallback_hint"
    QLabel* duplicate_hint = nullptr;        // "duplicate_hint"
    QLabel* rename_hint = nullptr;           // "rename_hint"
    QLabel* verify_hint = nullptr;           // "verify_hint"
    QCheckBox* include_images = nullptr;     // "include_images_check"
    QCheckBox* include_raw = nullptr;        // "include_raw_check"
    QCheckBox* include_videos = nullptr;     // "include_videos_check"
    QCheckBox* include_sidecars = nullptr;   // "include_sidecars_check"
    QLineEdit* excluded_folders = nullptr;   // "excluded_folders_entry"

    // Action row.
    QPushButton* scan = nullptr;              // "scan_button"
    QPushButton* import_new = nullptr;        // "import_button"
    QPushButton* problems = nullptr;          // "problems_button"
    QPushButton* utilities_toggle = nullptr;  // "utilities_toggle"
    QPushButton* cancel = nullptr;            // "cancel_button"
    QPushButton* run = nullptr;               // "run_button"

    // Group "Lisätoiminnot".
    QGroupBox* utilities = nullptr;           // "utilities_group"
    QPushButton* fix_dates = nullptr;         // "fix_dates_button"
    QPushButton* test_run = nullptr;          // "test_run_button"
    QPushButton* target_tree = nullptr;       // "target_tree_button"
    QPushButton* conflicts = nullptr;         // "conflicts_button"
    QPushButton* duplicates = nullptr;        // "duplicates_button"
    QPushButton* open_destination = nullptr;  // "open_destination_button"
    QPushButton* utilities_help = nullptr;    // "utilities_help_button"
    QPushButton* html_report = nullptr;       // "html_report_button"
    QPushButton* similar = nullptr;           // "similar_button"
    QPushButton* history = nullptr;           // "history_button"
    QPushButton* resume = nullptr;            // "resume_button"
    QPushButton* error_report = nullptr;      // "error_report_button"
    QComboBox* profile = nullptr;             // "profile_combo"
    QPushButton* profile_load = nullptr;      // "profile_load_button"
    QPushButton* profile_save = nullptr;      // "profile_save_button"
    QPushButton* profile_delete = nullptr;    // "profile_delete_button"
    QPushButton* undo = nullptr;              // "undo_button"

    // Review area.
    QLabel* review_card = nullptr;     // "review_card"
    QLabel* status = nullptr;          // "status_label"
    QLabel* summary = nullptr;         // "summary_label"
    QProgressBar* progress = nullptr;  // "progress_bar"

    // Split pane.
    QSplitter* split = nullptr;          // "preview_split"
    QLineEdit* table_filter = nullptr;   // "preview_filter"
    QCheckBox* issues_only = nullptr;    // "preview_issues_only": "Vain huomautukselliset"
    QTreeView* table = nullptr;          // "preview_table"
    QGroupBox* selected = nullptr;       // "selected_group"
    ThumbnailLabel* image = nullptr;     // "thumbnail_label"
    QLabel* details = nullptr;           // "details_label"
    QPushButton* open_source = nullptr;  // "open_source_button"
    QPushButton* open_target = nullptr;  // "open_target_button"

    // The four "?" buttons: "copy_move_help", "structure_help", "months_help", "devices_help".
    std::array<QPushButton*, 4> context_help{};
};

}  // namespace arkistomo
