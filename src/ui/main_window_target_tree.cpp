// The planned folder tree of the preview, shown in its own window.

#include "ui/main_window.h"
#include "ui/target_tree_window.h"

namespace arkistomo {

void PhotoSorterApp::show_target_tree() {
    if (records_.empty()) return;
    target_tree_window_ = new TargetTreeWindow(target_tree(records_), this);
    target_tree_window_->show();
}

}  // namespace arkistomo
