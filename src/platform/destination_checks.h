#pragma once
// Small questions about a destination folder: can it be written, what kind
// of drive holds it, is it synchronised to a cloud, is a planned path short
// enough, and how much room is left.

#include <QString>
#include <cstdint>
#include <optional>

namespace arkistomo {

/// Longest planned target path that is still safe on Windows.
inline constexpr int SAFE_PATH_LENGTH = 240;

/// A leading "~" replaced by the user's home folder; otherwise as given.
QString expand_home(const QString& path);

/// The folder as an absolute, clean path with native separators: a leading
/// "~" expanded, a relative path taken from the working folder. Stored
/// files (reports, manifests, run states) must never hold relative paths.
QString absolute_folder(const QString& path);

/// Outcome of the write test: ok, or the system's own description of the failure.
struct WriteTest {
    bool ok = false;
    QString reason;
};

/// Writes and deletes a small test file in the nearest existing folder at or
/// above the path. The destination itself is never created.
WriteTest can_write_to(const QString& path);

/// Deletes the test files that killed write tests left in the folder. Only
/// for a holder of the folder's destination lock: a probe lives a moment,
/// and a test of this folder in another process at that moment only finds
/// its file already gone.
void remove_leftover_write_probes(const QString& folder);

/// "irrotettava levy", "paikallinen levy", "verkkolevy" or "" (always "" outside Windows).
QString drive_kind(const QString& path);

/// True when a component of the path is a well-known synchronised folder name.
bool is_cloud_path(const QString& path);

/// True when the path's full text has at most 240 characters.
bool safe_path_length(const QString& path);

/// Free bytes on the drive holding the nearest existing folder at or above the path.
std::optional<std::int64_t> disk_free_bytes(const QString& path);

}  // namespace arkistomo
