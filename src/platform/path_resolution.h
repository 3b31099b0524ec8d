#pragma once
// Resolving paths and comparing them as the file system compares names:
// component by component, and without regard to letter case on Windows.

#include <QString>
#include <optional>

namespace arkistomo {

/// Absolute path with links resolved; the part that does not exist yet is
/// kept as written (normalised). Nothing when resolving fails.
std::optional<QString> resolve_path(const QString& path);

/// True when the two absolute paths name the same entry, compared component-wise.
bool same_path_components(const QString& a, const QString& b);

/// True when `child` equals `parent` or lies below it, compared component-wise
/// on the paths as given (resolve them first). D:\Kuvat2 is not below D:\Kuvat.
bool path_components_within(const QString& child, const QString& parent);

}  // namespace arkistomo
