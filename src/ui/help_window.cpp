/*
 * Builds a read-only plain-text help view with a button that runs the caller's open-file callback
 * and a close button. The window deletes itself when closed, and while it is shown it blocks only
 * its parent window.
 */
#include "ui/help_window.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widget_factory.h"

namespace arkistomo {

HelpWindow::HelpWindow(const QString& title, const QString& text, std::function<void()> open_file,
                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("help_window"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    resize(860, 700);
    setMinimumSize(640, 440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->setSpacing(6);
    view_ = new QPlainTextEdit;
    view_->setObjectName(QStringLiteral("help_text"));
    view_->setReadOnly(true);
    // Undo history is switched off because the text is never edited.
    view_->setUndoRedoEnabled(false);
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view_->setFont(QFont(QStringLiteral("Segoe UI"), 10));
    view_->document()->setDocumentMargin(12);
    view_->setPlainText(text);
    layout->addWidget(view_, 1);

    open_file_ = make_button(QStringLiteral("Avaa erillinen ohjetiedosto"), "help_open_file_button");
    close_ = make_button(QStringLiteral("Sulje"), "help_close_button");
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 10);
    buttons->addWidget(open_file_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    // The callback is moved into the lambda, so the connection owns its own copy for as long as it
    // lives.
    connect(open_file_, &QPushButton::clicked, this, [open_file = std::move(open_file)] { open_file(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
}

}  // namespace arkistomo
