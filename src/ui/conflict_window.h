#pragma once
// The window that shows a finished target conflict check: the counts, a
// table of findings and three one-click changes of the naming options.

#include <QDialog>
#include <functional>

#include "tools/conflict_check.h"

namespace arkistomo {

/// What the window's buttons do; each of the three changes is called after
/// the window has closed.
struct ConflictWindowActions {
    std::function<void()> use_safe;
    std::function<void()> preserve;
    std::function<void()> add_date;
    std::function<void(const QString& path)> open_path;
};

class ConflictWindow : public QDialog {
    Q_OBJECT
public:
    ConflictWindow(const ConflictResult& result, ConflictWindowActions actions,
                   QWidget* parent = nullptr);

private:
    void close_then(const std::function<void()>& action);

    ConflictWindowActions actions_;
};

}  // namespace arkistomo
