#include "window_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "platform/destination_checks.h"
#include "ui/background_work.h"

namespace arkistomo::test {

void ScriptedDialogs::show_message(MessageKind kind, const QString& title, const QString& text) {
    messages.push_back({kind, title, text});
}

bool ScriptedDialogs::ask_yes_no(const QString&, const QString& text) {
    questions.push_back(text);
    // An empty script means yes, so a test that does not care about a confirmation still goes on;
    // each scripted answer is used once, front first.
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::ask_text(const QString&, const QString& prompt,
                                                 const QString&) {
    questions.push_back(prompt);
    // No scripted text reads as a cancelled prompt, and the prompt is logged in questions either
    // way.
    if (texts.empty()) return std::nullopt;
    auto text = texts.front();
    texts.pop_front();
    return text;
}

std::optional<QString> ScriptedDialogs::choose_folder(const QString& title, const QString&) {
    folder_titles.push_back(title);
    if (folders.empty()) return std::nullopt;
    auto folder = folders.front();
    folders.pop_front();
    return folder;
}

std::optional<QString> ScriptedDialogs::save_file(const SaveFileRequest& request) {
    // The title also goes into folder_titles, so a test reading only folder_titles sees save
    // dialogs too.
    folder_titles.push_back(request.title);
    save_requests.push_back(request);
    if (saves.empty()) return std::nullopt;
    auto path = saves.front();
    saves.pop_front();
    return path;
}

bool process_until(const std::function<bool()>& condition, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // Time is checked only after the condition fails, so a condition that already holds
        // returns true even with a zero timeout.
        if (clock.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from spinning when no events are waiting, since
        // processEvents returns early then.
        QThread::msleep(5);
    }
    return true;
}

WindowHarness::WindowHarness(const QString& settings_path) {
    settings_path_ = settings_path.isEmpty()
                         ? tmp_.file(QStringLiteral("asetukset/Arkistomo/asetukset.json"))
                         : settings_path;
    source_ = QDir::toNativeSeparators(tmp_.file(QStringLiteral("lahde")));
    destination_ = QDir::toNativeSeparators(tmp_.file(QStringLiteral("kohde")));
    QDir().mkpath(source_);
    data_folder_ = tmp_.file(QStringLiteral("ohjeet"));
    QDir().mkpath(data_folder_);
    open_window();
}

void WindowHarness::open_window() {
    WindowServices services;
    services.settings_path = settings_path_;
    services.data_folder = data_folder_;
    // The lambdas capture the shared pointers rather than their current values, so later calls to
    // set_free_space and set_destination_looker take effect. An empty optional or empty function
    // falls back to the real check.
    services.disk_free = [free = free_space_](const QString& path) {
        return *free ? *free : disk_free_bytes(path);
    };
    services.look_at_destination = [looker = looker_](const QString& destination) {
        return *looker ? (*looker)(destination) : look_at_destination(destination);
    };
    services.dialogs = dialogs_;
    services.open_path = [opened = opened_](const QString& path) {
        opened->push_back(path);
        return QString();
    };
    window_ = std::make_unique<PhotoSorterApp>(services);
    window_->show();
}

WindowHarness::~WindowHarness() {
    // The cancel flag is set first so a running worker can stop, then background work gets up to
    // 60000 ms before the window is destroyed.
    if (window_) window_->cancel_event()->store(true);
    wait_for_background_work(60000);
    window_.reset();
}

QString WindowHarness::src(const QString& name) const { return QDir(source_).filePath(name); }

void WindowHarness::fill_folders() {
    ui().source->setText(source_);
    ui().destination->setText(destination_);
}

bool WindowHarness::wait_idle(int timeout_ms) {
    // Idle needs all three at once: no operation running, no worker event left to drain, and no
    // destination look outstanding. busy() alone could be false while queued events have not yet
    // reached the widgets.
    return process_until([this] { return !window_->busy() && window_->events()->empty() &&
                                         !window_->destination_look_pending(); },
                         timeout_ms);
}

bool WindowHarness::scan_and_wait() {
    ui().scan->click();
    return wait_idle();
}

void WindowHarness::close_window() { window_.reset(); }

void WindowHarness::close_by_user() {
    // close() runs the window's own close handling before reset destroys it, unlike close_window,
    // which only destroys.
    window_->close();
    window_.reset();
}

void WindowHarness::restart() {
    close_by_user();
    open_window();
}

}  // namespace arkistomo::test
