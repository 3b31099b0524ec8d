#pragma once
// How the files of a preview would spread over the destination's folders:
// every planned folder, at every depth, with the number of files at or
// below it and their total size. Reads the plan only; touches no file.

#include <QStringList>
#include <cstdint>
#include <vector>

#include "catalogue/media_record.h"

namespace arkistomo {

struct TargetFolderTotals {
    QStringList key;  ///< folder names from the destination down to this folder
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

/// The folders of the records that take part in the run, parents before
/// children: by depth, then name by name case-folded in code-point order;
/// names that fold alike keep the order in which they were first met.
std::vector<TargetFolderTotals> target_tree(const RecordList& records);

}  // namespace arkistomo
