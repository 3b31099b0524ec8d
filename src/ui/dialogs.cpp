/*
 * QtDialogs carries out the Dialogs interface with modal Qt boxes created on the stack. Each box
 * is parented to parent_, a QPointer, which becomes null if that window is deleted first. Every
 * cancel path becomes nullopt, so callers tell "cancelled" apart from an answer.
 */
#include "ui/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace arkistomo {

namespace {

QMessageBox::Icon icon_for(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Information:
            // Information, and any value not listed, falls through to the information icon.
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

void QtDialogs::show_message(MessageKind kind, const QString& title, const QString& text) {
    QMessageBox box(icon_for(kind), title, text, QMessageBox::Ok, parent_);
    // The OK button text is set explicitly rather than taken from Qt's defaults.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    // The buttons speak the language of the rest of the window.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Kyllä"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Ei"));
    // Yes is the default button, so pressing Enter answers yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::ask_text(const QString& title, const QString& prompt,
                                           const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, title, prompt, QLineEdit::Normal, initial, &ok);
    // Only a cancel gives nothing. An accepted empty field still returns "".
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::choose_folder(const QString& title, const QString& start_folder) {
    const QString folder = QFileDialog::getExistingDirectory(parent_, title, start_folder);
    // getExistingDirectory gives "" on cancel.
    if (folder.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(folder);
}

std::optional<QString> QtDialogs::save_file(const SaveFileRequest& request) {
    QFileDialog dialog(parent_, request.title, request.start_folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.default_extension.isEmpty())
        dialog.setDefaultSuffix(
            request.default_extension.mid(request.default_extension.startsWith('.') ? 1 : 0));
    dialog.selectFile(request.default_name);
    // A dialog that was not accepted, or that selected no file, gives nothing. Otherwise the first
    // selected file is returned with native separators.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

}  // namespace arkistomo
