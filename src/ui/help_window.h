#pragma once
// A help document in its own window, modal over the main window while open.

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace arkistomo {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    /// `open_file` opens the document on its own (with the desktop).
    HelpWindow(const QString& title, const QString& text, std::function<void()> open_file,
               QWidget* parent = nullptr);

    QPlainTextEdit* text_view() const { return view_; }
    QPushButton* open_file_button() const { return open_file_; }
    QPushButton* close_button() const { return close_; }

private:
    QPlainTextEdit* view_ = nullptr;
    QPushButton* open_file_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace arkistomo
