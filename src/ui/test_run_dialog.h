#pragma once
// "Testaa järjestely ensin": chooses a small sample of the preview and
// starts the test run, a copy into a separate test folder with the real
// run's options. The checks and the run itself belong to the main window.

#include <QDialog>
#include <functional>

#include "tools/test_sample.h"

class QPushButton;
class QRadioButton;

namespace arkistomo {

class TestRunDialog : public QDialog {
    Q_OBJECT
public:
    /// `start` gets the chosen sample kind and gives true when the test
    /// started (the dialog then closes).
    TestRunDialog(int selected_count, std::function<bool(SampleChoice)> start,
                  QWidget* parent = nullptr);

    SampleChoice choice() const;
    QRadioButton* first_button() const { return first_; }
    QRadioButton* random_button() const { return random_; }
    QRadioButton* selected_button() const { return selected_; }
    QPushButton* start_button() const { return start_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

    void start_test();

private:
    std::function<bool(SampleChoice)> start_;
    QRadioButton* first_ = nullptr;
    QRadioButton* random_ = nullptr;
    QRadioButton* selected_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};

}  // namespace arkistomo
