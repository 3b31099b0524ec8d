// Start-up, closing and the hooks that later parts of the window fill in.

#include "ui/main_window.h"

#include <QLineEdit>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>

#include "platform/destination_checks.h"
#include "platform/resources.h"
#include "ui/desktop_open.h"
#include "ui/preview_table.h"
#include "ui/styles.h"
#include "ui/window_geometry.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

PhotoSorterApp::PhotoSorterApp(WindowServices services, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(std::move(services.dialogs)),
      scan_environment_(std::move(services.scan_environment)),
      open_path_(std::move(services.open_path)),
      disk_free_(std::move(services.disk_free)),
      look_at_destination_(std::move(services.look_at_destination)) {
    if (!dialogs_) dialogs_ = std::make_shared<QtDialogs>(this);
    if (!open_path_) open_path_ = open_with_desktop;
    if (!disk_free_) disk_free_ = disk_free_bytes;
    if (!look_at_destination_) look_at_destination_ = arkistomo::look_at_destination;
    data_folder_ = services.data_folder.isEmpty()
                       ? QFileInfo(resource_file(HELP_FILE_NAME)).absolutePath()
                       : services.data_folder;
    setWindowTitle(APP_TITLE);
    setMinimumSize(1030, 720);
    // A 1280 × 800 screen has no room for 1340 × 900: the run button and
    // the table would open out of sight.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect geometry =
            initial_window_geometry(screen->availableGeometry(), QSize(1340, 900), minimumSize());
        resize(geometry.size());
        move(geometry.topLeft());
    } else {
        resize(1340, 900);
    }
    configure_styles();

    open_settings(services.settings_path);
    build_ui();
    // Headings sort every record of the preview; the filter narrows the rows.
    bind_preview_sorting(ui_.table);
    bind_destination_buttons();
    bind_preview_invalidation();
    load_saved_settings();

    poll_timer_.setSingleShot(true);
    connect(&poll_timer_, &QTimer::timeout, this, &PhotoSorterApp::poll_events);
    poll_timer_.start(100);

    // The filter values listen only after the saved settings have reached
    // them, so applying those settings never counts as a change.
    filter_values_ready_ = true;
    apply_last_settings_quietly();
    bind_filter_options();
    // The destination's buttons wait for a look off this thread: a saved
    // destination on a network share that has gone away must not hold up
    // the window's start.
    QTimer::singleShot(250, this, [this] {
        refresh_tool_buttons();
        // As an edit would, but without first disabling the buttons: they
        // start disabled, and an operation that has already ended by now
        // has set them from a newer look of its own.
        refresh_folder_prompt();
        ui_.open_destination->setEnabled(!busy_ && !ui_.destination->text().trimmed().isEmpty());
        look_at_destination_in_background();
    });
    QTimer::singleShot(650, this, &PhotoSorterApp::offer_resume_if_available);
    tool_poll_timer_.setSingleShot(true);
    connect(&tool_poll_timer_, &QTimer::timeout, this, &PhotoSorterApp::poll_tool_events);
    tool_poll_timer_.start(150);
}

// A worker still running keeps only its own copies and the shared queue,
// so nothing here waits for it.
PhotoSorterApp::~PhotoSorterApp() = default;

void PhotoSorterApp::closeEvent(QCloseEvent* event) {
    on_close();
    event->accept();
}

}  // namespace arkistomo
