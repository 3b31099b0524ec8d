#pragma once
// The window that shows the groups of photos that look nearly the same.

#include <QDialog>
#include <functional>

#include "tools/similar_images.h"

class QTreeWidget;

namespace arkistomo {

class SimilarWindow : public QDialog {
    Q_OBJECT
public:
    /// Reads the members' records for their dates and devices, so it is
    /// made on the user-interface thread after the search has ended.
    SimilarWindow(const std::vector<SimilarGroup>& groups, const QStringList& failures,
                  std::function<void(const QString& path)> open_path, QWidget* parent = nullptr);

    /// Opens the first selected file; no selection does nothing.
    void open_selected();

private:
    /// Replaces each selected group row by its first file.
    void select_files_of_groups();

    QTreeWidget* tree_ = nullptr;
    std::function<void(const QString&)> open_path_;
};

}  // namespace arkistomo
