#pragma once
// Opening a file or folder with the desktop's default application: the
// shell's open action on Windows, `xdg-open` elsewhere. Never through a
// command shell, so no character of a path is ever interpreted.

#include <QString>

namespace arkistomo {

/// Starts the default application for the path and does not wait for it.
/// Gives "" on success, otherwise the system's description of the failure.
QString open_with_desktop(const QString& path);

/// Creates the folder with any missing parents. Gives "" on success (also
/// when it already exists), otherwise the system's description.
QString make_folder(const QString& path);

}  // namespace arkistomo
