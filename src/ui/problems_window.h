#pragma once
// The problems window: every record of the preview with at least one
// issue, grouped under its issues, with quick fixes for the selected
// files. It shows the records as they were when it opened; the fixes go
// through the main window, which redraws its own preview.

#include <QWidget>
#include <memory>

#include "catalogue/media_record.h"

class QPushButton;
class QTreeWidget;

namespace arkistomo {

class PhotoSorterApp;

/// Records of `records` followed by `skipped_missing_date` that carry an issue.
RecordList problem_records(const RecordList& records, const RecordList& skipped_missing_date);

/// Asks whether the records are left out of this run only and, on yes,
/// leaves them out through the main window: the exclusion of "Ohita nämä
/// tällä kertaa", shared by every window that offers it.
void ask_and_exclude(PhotoSorterApp& app, const RecordList& records);

class ProblemsWindow : public QWidget {
    Q_OBJECT
public:
    ProblemsWindow(PhotoSorterApp& app, RecordList problems, QWidget* parent);

    const RecordList& problems() const { return problems_; }
    QTreeWidget* tree() const { return tree_; }
    QPushButton* open_button() const { return open_; }
    QPushButton* correct_button() const { return correct_; }
    QPushButton* device_button() const { return device_; }
    QPushButton* uncertain_button() const { return uncertain_; }
    QPushButton* exclude_button() const { return exclude_; }
    QPushButton* close_button() const { return close_; }

    /// The records of the selected file rows in table order, each source
    /// path once; group rows are ignored.
    RecordList selected_records() const;

    void open_selected();
    void correct_selected();
    void use_default_device();
    void mark_uncertain();
    void exclude_selected();

private:
    void fill_tree();
    QWidget* build_buttons();
    /// The selection, or nothing after telling the user to choose first.
    RecordList selection_or_tell(const QString& empty_text);
    /// The selection for a fix that changes records; nothing when the
    /// fix may not run now.
    RecordList selection_for_fix();

    PhotoSorterApp& app_;
    RecordList problems_;
    std::shared_ptr<ScanResult> opened_for_;
    QTreeWidget* tree_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* correct_ = nullptr;
    QPushButton* device_ = nullptr;
    QPushButton* uncertain_ = nullptr;
    QPushButton* exclude_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace arkistomo
