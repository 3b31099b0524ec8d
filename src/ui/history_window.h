#pragma once
// The run history window: the recorded runs of one destination, newest
// first, as they were when the window opened. Opens a run's report and
// restores the files of a move run through its manifest.

#include <QString>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace arkistomo {

class Dialogs;

/// What the window asks of the main window.
struct HistoryActions {
    std::function<void(const QString& path)> open_path;
    /// Restores a run's move (destination, manifest path).
    std::function<void(const QString& destination, const QString& manifest)> restore;
};

/// The five cells of an entry's row: time, type, result, status, source.
QStringList history_row(const nlohmann::ordered_json& entry);

class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    HistoryWindow(std::vector<nlohmann::ordered_json> entries, QString destination,
                  Dialogs& dialogs, HistoryActions actions, QWidget* parent = nullptr);

    QTreeWidget* table() const { return table_; }
    QPushButton* open_report_button() const { return open_report_; }
    QPushButton* restore_button() const { return restore_; }
    QPushButton* close_button() const { return close_; }

    void open_selected_report();
    void restore_selected_move();

private:
    /// The selected run's entry, or nothing.
    const nlohmann::ordered_json* selected_entry() const;

    std::vector<nlohmann::ordered_json> entries_;
    QString destination_;
    Dialogs& dialogs_;
    HistoryActions actions_;
    QTreeWidget* table_ = nullptr;
    QPushButton* open_report_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace arkistomo
