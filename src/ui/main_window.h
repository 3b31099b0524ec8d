#pragma once
// PhotoSorterApp, the one main window: it owns every piece of user-interface
// state (option values, the current preview, the busy flag, the cancel flag
// and the two worker event queues), lays out the three-step workflow and
// starts the background operations.
//
// Everything here runs on the user-interface thread. Workers get copies of
// their inputs, the shared cancel flag and a shared pointer to a queue; they
// never see the window.

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "catalogue/device_names.h"
#include "catalogue/media_record.h"
#include "catalogue/record_corrections.h"
#include "preview/scan_worker.h"
#include "settings/option_values.h"
#include "settings/settings_file.h"
#include "transfer/destination_findings.h"
#include "transfer/sort_worker.h"
#include "ui/device_alias_editor.h"
#include "ui/dialogs.h"
#include "ui/help_window.h"
#include "ui/history_window.h"
#include "ui/main_window_widgets.h"
#include "ui/target_tree_window.h"
#include "ui/test_run_dialog.h"
#include "ui/worker_events.h"

class QDialog;
class QGridLayout;
class QHBoxLayout;

namespace arkistomo {

class DateEditorWindow;
class ProblemsWindow;

/// What the window uses of the outside world; every part left empty gets
/// the real one. Tests replace them.
struct WindowServices {
    std::shared_ptr<Dialogs> dialogs;
    /// How scans read videos.
    ScanEnvironment scan_environment;
    /// Opens a path with the desktop; gives "" or the failure's description.
    std::function<QString(const QString& path)> open_path;
    /// The settings file; "" for the user's own.
    QString settings_path;
    /// Where the help documents are; "" for the program's own folder.
    QString data_folder;
    /// Free bytes on the drive holding a path (none when unknown).
    std::function<std::optional<std::int64_t>(const QString& path)> disk_free;
    /// What a destination holds from earlier runs; called off the window's
    /// thread.
    std::function<DestinationFindings(const QString& destination)> look_at_destination;
};

class PhotoSorterApp : public QMainWindow {
    Q_OBJECT
public:
    explicit PhotoSorterApp(WindowServices services = {}, QWidget* parent = nullptr);
    ~PhotoSorterApp() override;

    // Folders and the scan.
    void choose_source();
    void choose_destination();
    void scan();
    void import_new_media();
    void request_cancel();

    // Runs, undo, history and resuming.
    void run_sorting();
    void undo_last_move();
    void restore_manifest(const QString& destination, const QString& manifest_path);
    void show_history();
    void offer_resume_if_available();
    void resume_interrupted_run();

    // Looking before the real run: the test run and the target tree.
    void open_test_dialog();
    /// The dialog's start: checks, asks and starts; true when it started.
    bool start_test_run(SampleChoice choice);
    void show_target_tree();
    void open_device_alias_editor();
    void open_last_html_report();

    // The analysis tools (main_window_tools.cpp).
    void check_target_conflicts();
    void find_duplicates();
    void find_similar_images();
    QDialog* show_conflict_window(const ConflictResult& result);
    QDialog* show_duplicate_window(const DuplicateResult& result);
    QDialog* show_similar_window(const std::vector<SimilarGroup>& groups, const QStringList& failures,
                                 bool cancelled);
    void show_about();
    void show_context_help(const QString& topic);
    void show_general_help();
    void show_help_document(const QString& file_name, const QString& title);
    void open_help_file(const QString& path);
    void check_for_updates();
    void create_error_report();

    // Window state.
    void set_workflow_step(int step);
    void set_advanced_visible(bool visible);
    void set_utilities_visible(bool visible);
    void toggle_advanced();
    void toggle_utilities();
    void set_busy(bool busy, const QString& operation = QString());
    void refresh_action_buttons();
    void refresh_tool_buttons();
    void update_undo_button();
    void invalidate_preview(const QString& message);

    // Worker events.
    void poll_events();
    void poll_tool_events();

    // Options and the preview signature.
    QString fallback_policy() const;
    QString duplicate_policy() const;
    QString structure_policy() const;
    QString month_format_policy() const;
    QString device_grouping_policy() const;
    QString rename_policy() const;
    QString verify_policy() const;
    QString mode() const;
    OptionValues current_options() const;
    PreviewSignature current_signature() const;
    bool preview_valid() const;
    void refresh_option_labels();
    void settings_changed();
    void mode_changed();

    // The settings file and the saved workflows (main_window_settings.cpp).
    nlohmann::ordered_json settings_payload() const;
    void apply_settings_payload(const nlohmann::ordered_json& payload);
    void save_user_settings();
    void save_profile_prompt();
    void load_selected_profile();
    void delete_selected_profile();
    void refresh_profile_combo();

    // The preview.
    void rebuild_preview_table();
    void apply_table_filter();
    void refresh_scan_statistics();
    void update_health_status();
    void update_review_panel();
    QString build_target_for_record(const MediaRecord& record) const;
    RecordList selected_records() const;
    RecordPtr selected_record() const;
    RecordList unresolved_records() const;
    void on_select_record();
    void show_thumbnail(const MediaRecord& record);
    void open_path(const QString& path);
    void open_selected_source();
    void open_selected_target();
    void open_destination();

    // Corrections by the user (main_window_corrections.cpp).
    DateEditorWindow* open_manual_date_editor(std::optional<RecordList> preset_records = std::nullopt);
    ProblemsWindow* show_problems();
    void quick_use_default_device(const RecordList& records);
    void quick_mark_uncertain(const RecordList& records);
    void quick_exclude_records(const RecordList& records);
    void apply_manual_changes(const RecordList& chosen, const RecordCorrection& correction);
    bool refuse_correction(const std::shared_ptr<ScanResult>& opened_for);

    // State read by tests and by the windows of the review tools.
    const MainWindowWidgets& widgets() const { return ui_; }
    bool busy() const { return busy_; }
    /// A look at the destination has been started and its answer not yet handled.
    bool destination_look_pending() const { return looks_in_flight_ > 0; }
    const QString& active_operation() const { return active_operation_; }
    int workflow_step() const { return workflow_step_; }
    bool advanced_visible() const { return advanced_visible_; }
    bool utilities_visible() const { return utilities_visible_; }
    double progress() const { return progress_; }
    RecordList& records() { return records_; }
    RecordList& skipped_missing_date() { return skipped_missing_date_; }
    const std::shared_ptr<ScanResult>& scan_result() const { return scan_result_; }
    const std::optional<PreviewSignature>& preview_signature() const { return preview_signature_; }
    const std::shared_ptr<WorkerEventQueue>& events() const { return events_; }
    const std::shared_ptr<ToolEventQueue>& tool_events() const { return tool_events_; }
    const std::shared_ptr<std::atomic<bool>>& cancel_event() const { return cancel_event_; }
    const DeviceAliases& device_aliases() const { return settings_.device_aliases(); }
    SettingsStore& settings() { return settings_; }
    bool settings_save_pending() const { return settings_save_timer_.isActive(); }
    const QString& update_url() const { return update_url_; }
    const std::vector<DuplicateGroup>& duplicate_groups() const { return duplicate_groups_; }
    Dialogs& dialogs() { return *dialogs_; }
    const QStringList& last_errors() const { return last_errors_; }
    HistoryWindow* history_window() const { return history_window_; }
    TestRunDialog* test_dialog() const { return test_dialog_; }
    TargetTreeWindow* target_tree_window() const { return target_tree_window_; }
    DeviceAliasEditor* alias_editor() const { return alias_editor_; }
    HelpWindow* help_window() const { return help_window_; }

signals:
    /// Tells the correction windows when their buttons may change records.
    void busy_changed(bool busy);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Layout (main_window_layout.cpp).
    void build_ui();
    QWidget* build_header();
    QWidget* build_steps();
    QWidget* build_folder_group();
    QWidget* build_mode_line();
    QWidget* build_option_line();
    QWidget* build_advanced_group();
    void add_policy_line(QGridLayout* grid, int row, const QString& caption, QComboBox*& combo,
                         QLabel*& hint, const char* name);
    QWidget* build_filter_group();
    QWidget* build_action_row();
    QWidget* build_utilities_group();
    QWidget* build_profile_block();
    QWidget* build_review_area();
    QWidget* build_split_pane();
    QHBoxLayout* build_table_filter();
    QWidget* build_selected_panel();
    void collect_config_widgets();
    void connect_controls();

    // Options (main_window_options.cpp).
    void bind_preview_invalidation();
    void bind_filter_options();
    void set_update_url(const QString& url);

    // Settings (main_window_settings.cpp).
    void open_settings(const QString& settings_path);
    void load_saved_settings();
    void apply_last_settings_quietly();
    void schedule_settings_save();
    void save_scheduled_settings();
    void on_close();

    // What the destination holds, for the buttons
    // (main_window_destination.cpp).
    void bind_destination_buttons();
    void destination_edited();
    void refresh_folder_prompt();
    void look_at_destination_in_background(bool offer_resume = false, bool tell_in_use = true);
    void handle_tool_event(const DestinationLooked& event);
    void apply_destination_findings(const DestinationFindings& findings);
    /// Says so at once when another run holds the destination; true then.
    bool refuse_destination_in_use(const QString& destination);

    // Runs and undo (main_window_run.cpp, main_window_undo.cpp).
    SortPolicies sort_policies() const;
    void start_sort_worker(SortRequest request);
    QString stale_preview_reason(const QString& operation) const;
    void show_sort_result(const SortResult& result);
    /// The texts that differ between undoing the latest move and a chosen one.
    struct UndoTexts {
        QString all_done;
        QString question_tail;  ///< "" for the latest move's question
        QString status;
    };
    void start_undo(const QString& destination, const QString& manifest_path,
                    const UndoTexts& texts);

    // Display values.
    void set_status(const QString& text);
    void set_summary(const QString& text);
    void set_progress(double percent);
    /// current ÷ total as a percentage; 0 when there is nothing to do.
    void set_progress(int current, int total);
    void set_health(const QString& text, const char* role_name);
    void disable_preview_buttons();
    bool has_selection() const;
    void clear_thumbnail(const QString& text);
    /// Redraws the preview after a correction and says what changed.
    void finish_correction(const QString& status);

    // Scan start (main_window_scan.cpp).
    std::optional<FolderPair> validate_folders();
    void start_scan_worker(const ScanOptions& options, const PreviewSignature& signature);

    // Event handlers (main_window_events.cpp), one per event type.
    void handle_event(const ScanCollecting& event);
    void handle_event(const ScanProgress& event);
    void handle_event(const ScanDone& event);
    void handle_event(const ScanCancelled& event);
    void handle_event(const SortProgress& event);
    void handle_event(const SortDone& event);
    void handle_event(const UndoProgress& event);
    void handle_event(const UndoDone& event);
    void handle_event(const RunRefused& event);
    void handle_event(const ResumeStateRead& event);
    void handle_event(const WorkerError& event);
    void handle_tool_event(const UpdateDone& event);
    void handle_event(const ConflictProgress& event);
    void handle_event(const ConflictDone& event);
    void handle_event(const DuplicateProgress& event);
    void handle_event(const DuplicateDone& event);
    void handle_tool_event(const SimilarProgress& event);
    void handle_tool_event(const SimilarDone& event);
    void handle_tool_event(const SimilarError& event);
    void accept_scan_result(const std::shared_ptr<ScanResult>& result,
                            const PreviewSignature& signature);

    MainWindowWidgets ui_;
    std::shared_ptr<Dialogs> dialogs_;
    ScanEnvironment scan_environment_;
    std::function<QString(const QString&)> open_path_;
    std::function<std::optional<std::int64_t>(const QString&)> disk_free_;
    std::function<DestinationFindings(const QString&)> look_at_destination_;

    // Work state.
    std::shared_ptr<WorkerEventQueue> events_ = std::make_shared<WorkerEventQueue>();
    std::shared_ptr<ToolEventQueue> tool_events_ = std::make_shared<ToolEventQueue>();
    std::shared_ptr<std::atomic<bool>> cancel_event_ = std::make_shared<std::atomic<bool>>(false);
    bool busy_ = false;
    QString active_operation_;
    bool trace_suspended_ = false;
    QTimer poll_timer_;
    QTimer tool_poll_timer_;
    QTimer destination_look_timer_;
    /// Counts the looks at the destination and the direct checks; only the
    /// answer to the latest look is taken.
    std::uint64_t destination_looks_ = 0;
    int looks_in_flight_ = 0;
    bool operation_started_ = false;  ///< since the window opened

    // The preview.
    RecordList records_;
    RecordList skipped_missing_date_;
    std::shared_ptr<ScanResult> scan_result_;
    std::optional<PreviewSignature> preview_signature_;
    QPixmap thumbnail_;
    std::vector<DuplicateGroup> duplicate_groups_;  ///< of the last exact-duplicate search

    // Display values kept beside their labels.
    int workflow_step_ = 1;
    bool advanced_visible_ = false;
    bool utilities_visible_ = false;
    double progress_ = 0.0;

    std::optional<QString> last_html_report_;
    QString update_url_ = DEFAULT_UPDATE_URL;
    SettingsStore settings_;
    QTimer settings_save_timer_;
    /// Set once the filter values and the update address take saved values.
    bool filter_values_ready_ = false;
    QStringList last_errors_;
    QString running_mode_;  ///< the mode of the run going on or last ended
    QPointer<HistoryWindow> history_window_;
    QPointer<TestRunDialog> test_dialog_;
    QPointer<TargetTreeWindow> target_tree_window_;
    QPointer<DeviceAliasEditor> alias_editor_;
    QPointer<HelpWindow> help_window_;
    QString data_folder_;
    bool update_check_running_ = false;
    std::set<QString> warned_safety_;
    std::vector<QWidget*> config_widgets_;
};

}  // namespace arkistomo
