#pragma once
// For the benchmarks that drive the window: dialogs that print every message
// instead of waiting for a click and say yes to every question, and a wait
// for the window's background work.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <optional>

#include "ui/dialogs.h"
#include "ui/main_window.h"

namespace arkistomo {

// Prints every message instead of waiting for a click; says yes to questions.
class PrintingDialogs : public Dialogs {
public:
    MessageKind last_kind = MessageKind::Information;
    QString last_title;
    QString last_text;
    bool answer = true;  ///< to every question
    int questions = 0;

    void show_message(MessageKind kind, const QString& title, const QString& text) override {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
        last_kind = kind;
        last_title = title;
        last_text = text;
    }
    bool ask_yes_no(const QString& title, const QString& text) override {
        show_message(MessageKind::Information, title, text);
        ++questions;
        return answer;
    }
    std::optional<QString> ask_text(const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<QString> choose_folder(const QString&, const QString&) override { return {}; }
    std::optional<QString> save_file(const SaveFileRequest&) override { return {}; }
};

/// Lets the window work until it is idle with no events left, or until
/// `limit_ms` has passed.
inline void wait_until_idle(PhotoSorterApp& window, int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    while ((window.busy() || !window.events()->empty()) && clock.elapsed() < limit_ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

}  // namespace arkistomo
