#pragma once
// What the window tests drive the main window with: dialogs that record
// what was shown and answer from a script, a desktop opener that records
// paths, and waiting for background work while the event loop runs.

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "support/fixtures.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

namespace arkistomo::test {

struct ShownMessage {
    MessageKind kind;
    QString title;
    QString text;
};

/// Stands in for the user. Unscripted questions answer yes; unscripted
/// folder choosers and prompts are cancelled.
class ScriptedDialogs : public Dialogs {
public:
    std::vector<ShownMessage> messages;
    std::vector<QString> questions;
    std::vector<QString> folder_titles;
    std::deque<bool> answers;
    std::deque<std::optional<QString>> folders;
    std::deque<std::optional<QString>> texts;  ///< answers of text prompts
    std::deque<std::optional<QString>> saves;  ///< answers of save-as dialogs
    std::vector<SaveFileRequest> save_requests;

    void show_message(MessageKind kind, const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    std::optional<QString> ask_text(const QString& title, const QString& prompt,
                                    const QString& initial) override;
    std::optional<QString> choose_folder(const QString& title,
                                         const QString& start_folder) override;
    std::optional<QString> save_file(const SaveFileRequest& request) override;
};

/// Runs the event loop until the condition holds or the time is up.
bool process_until(const std::function<bool()>& condition, int timeout_ms = 30000);

/// Reads a value until it has stopped changing for a few turns of the event
/// loop: a layout settles over several, later on a busy machine.
template <typename Read>
auto settled(Read read) {
    auto last = read();
    for (int stable = 0; stable < 3;) {
        process_until([] { return false; }, 30);
        const auto now = read();
        stable = now == last ? stable + 1 : 0;
        last = now;
    }
    return last;
}

/// A main window with scripted dialogs and a recording opener,
/// over a temporary source and destination, with its settings file in a
/// temporary folder of its own (or at the path given).
class WindowHarness {
public:
    explicit WindowHarness(const QString& settings_path = QString());
    ~WindowHarness();

    PhotoSorterApp& window() { return *window_; }
    const MainWindowWidgets& ui() const { return window_->widgets(); }
    ScriptedDialogs& dialogs() { return *dialogs_; }
    const std::vector<QString>& opened() const { return *opened_; }

    QString source() const { return source_; }
    QString destination() const { return destination_; }
    QString src(const QString& name) const;

    /// Types both folders into their fields.
    void fill_folders();
    /// Presses the scan button and waits until the window is idle again.
    bool scan_and_wait();
    /// Waits until the window is idle and no event is waiting.
    bool wait_idle(int timeout_ms = 30000);
    /// Destroys the window now (a worker may still be running), as a killed
    /// process would: nothing is saved.
    void close_window();
    /// Closes the window as the user does, then destroys it.
    void close_by_user();
    /// Closes the window as the user does and starts a new one on the same
    /// settings file, as a restart of the program would.
    void restart();

    QString settings_path() const { return settings_path_; }
    /// Where the window looks for its help documents (empty at first).
    QString data_folder() const { return data_folder_; }
    /// What the window hears as the destination's free space from now on;
    /// nothing gives the real answer.
    void set_free_space(std::optional<std::int64_t> bytes) { *free_space_ = bytes; }
    /// What the window hears when it looks at a destination from now on;
    /// none gives the real answer. Called off the window's thread.
    using DestinationLooker = std::function<DestinationFindings(const QString& destination)>;
    void set_destination_looker(DestinationLooker looker) { *looker_ = std::move(looker); }

private:
    void open_window();

    TempFolder tmp_;
    QString settings_path_;
    QString data_folder_;
    QString source_;
    QString destination_;
    std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<std::vector<QString>> opened_ = std::make_shared<std::vector<QString>>();
    std::shared_ptr<std::optional<std::int64_t>> free_space_ =
        std::make_shared<std::optional<std::int64_t>>();
    std::shared_ptr<DestinationLooker> looker_ = std::make_shared<DestinationLooker>();
    std::unique_ptr<PhotoSorterApp> window_;
};

}  // namespace arkistomo::test
