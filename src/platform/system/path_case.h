#pragma once
// Names as the file system compares them. Plain C++; see native_file.h.

#include <string>
#include <string_view>

namespace arkistomo::sys {

/// On Windows the name upper-cased character by character with the
/// system's invariant table, which is how NTFS matches names: "kuva.JPG"
/// and "KUVA.jpg" give one key, while "straße" and "STRASSE" stay two
/// files (full case folding would join them). Elsewhere the name as it is.
std::u16string path_case_key(std::u16string_view name);

}  // namespace arkistomo::sys
