#pragma once
// Every message box, question, text prompt, folder chooser and save dialog
// of the program goes through this interface, so that each flow can be
// driven by a test that scripts the answers and reads what was shown.
// Only for the user-interface thread.

#include <QPointer>
#include <QString>
#include <optional>

#include "planning/folder_validation.h"
#include "vocabulary/vocabulary.h"

class QWidget;

namespace arkistomo {

enum class MessageKind { Information, Warning, Error };

/// What a save-as dialog offers.
struct SaveFileRequest {
    QString title;
    QString start_folder;
    QString default_name;
    QString default_extension;  ///< with its dot: ".txt"
    QString filter;             ///< "Tekstitiedosto (*.txt)"
};

/// Abstract so a test can stand in for the user. The real implementation is
/// QtDialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void show_message(MessageKind kind, const QString& title, const QString& text) = 0;
    /// A yes/no question; true for yes.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    /// A one-line text prompt; nothing when cancelled.
    virtual std::optional<QString> ask_text(const QString& title, const QString& prompt,
                                            const QString& initial) = 0;
    /// A folder chooser; nothing when cancelled.
    virtual std::optional<QString> choose_folder(const QString& title,
                                                 const QString& start_folder) = 0;
    /// A save-as dialog; nothing when cancelled.
    virtual std::optional<QString> save_file(const SaveFileRequest& request) = 0;

    // The usual boxes, titled with the program's name.
    void information(const QString& text) {
        show_message(MessageKind::Information, APP_TITLE, text);
    }
    void warning(const QString& text) { show_message(MessageKind::Warning, APP_TITLE, text); }
    void error(const QString& text) { show_message(MessageKind::Error, APP_TITLE, text); }
    bool ask(const QString& text) { return ask_yes_no(APP_TITLE, text); }
    /// A closing message: a warning box when something went wrong.
    void report(const QString& text, bool warning) { warning ? this->warning(text) : information(text); }
};

/// Real, modal Qt dialogs over a parent window (which may go away first).
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    void show_message(MessageKind kind, const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    std::optional<QString> ask_text(const QString& title, const QString& prompt,
                                    const QString& initial) override;
    std::optional<QString> choose_folder(const QString& title,
                                         const QString& start_folder) override;
    std::optional<QString> save_file(const SaveFileRequest& request) override;

private:
    QPointer<QWidget> parent_;
};

/// The folder checks speak through the dialogs.
class DialogValidationPrompts : public ValidationPrompts {
public:
    explicit DialogValidationPrompts(Dialogs& dialogs) : dialogs_(dialogs) {}
    void warning(const QString& text) override { dialogs_.warning(text); }
    void error(const QString& text) override { dialogs_.error(text); }
    bool ask(const QString& text) override { return dialogs_.ask(text); }

private:
    Dialogs& dialogs_;
};

}  // namespace arkistomo
