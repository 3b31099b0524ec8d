#pragma once
// The window that shows the groups of byte-identical files, with a button
// that keeps one file of each selected group in this run and leaves the
// other copies out, as "Ohita nämä tällä kertaa" of the problems window
// does: the preview stays valid and nothing on disk changes.

#include <QDialog>
#include <memory>

#include "catalogue/media_record.h"
#include "tools/duplicate_finder.h"

class QPushButton;
class QTreeWidget;

namespace arkistomo {

class PhotoSorterApp;

class DuplicateWindow : public QDialog {
    Q_OBJECT
public:
    /// Made on the user-interface thread; the exclusion goes through the
    /// main window and acts on the preview the window was opened on.
    DuplicateWindow(PhotoSorterApp& app, const DuplicateResult& result, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }
    QPushButton* exclude_button() const { return exclude_; }

    /// Leaves every file of each selected group but the first in preview
    /// order out of this run, after asking; a file row selects its group.
    void exclude_copies_of_selected();

private:
    /// The preview's records of the group's files but the first, in
    /// preview order.
    RecordList copies_in(const DuplicateGroup& group) const;

    PhotoSorterApp& app_;
    std::shared_ptr<ScanResult> opened_for_;
    std::vector<DuplicateGroup> groups_;
    QTreeWidget* tree_ = nullptr;
    QPushButton* exclude_ = nullptr;
};

}  // namespace arkistomo
