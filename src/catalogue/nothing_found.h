#pragma once
// Why a scan found no media files, so that an empty preview can say what
// to change instead of looking like a finished one.

#include <QString>

namespace arkistomo {

enum class NothingFound {
    no_files,        ///< the source holds no files at all
    only_other,      ///< files, but none of the chosen media types
    subfolders_off,  ///< media files wait in subfolders that were not searched
};

/// Looks at the source folder again, stopping at the first file that
/// answers the question, so a large folder costs little. Never fails: a
/// folder that cannot be read counts as holding nothing.
NothingFound why_nothing_found(const QString& source, bool subfolders);

/// The sentence the window shows for the reason.
QString nothing_found_text(NothingFound reason);

}  // namespace arkistomo
