#pragma once
// The window that shows the groups of byte-identical files.

#include <QDialog>

#include "tools/duplicate_finder.h"

namespace arkistomo {

class DuplicateWindow : public QDialog {
    Q_OBJECT
public:
    explicit DuplicateWindow(const DuplicateResult& result, QWidget* parent = nullptr);
};

}  // namespace arkistomo
