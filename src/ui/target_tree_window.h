#pragma once
// "Kohderakenteen esikatselu": how the preview's files would spread over
// the destination's folders, as a tree with counts and sizes. A snapshot
// of the moment it was opened.

#include <QWidget>
#include <vector>

#include "tools/target_tree.h"

class QPushButton;
class QTreeWidget;

namespace arkistomo {

class TargetTreeWindow : public QWidget {
    Q_OBJECT
public:
    explicit TargetTreeWindow(const std::vector<TargetFolderTotals>& folders,
                              QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }
    QPushButton* close_button() const { return close_; }

private:
    QTreeWidget* tree_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace arkistomo
