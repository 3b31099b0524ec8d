#pragma once
// Loading a reader module: a library of our own beside the program that
// holds the code of one large third-party reader (libavformat for videos,
// libheif for HEIC photos). The program loads it when it first reads such
// a file, so that the reader and the many libraries it pulls in cost
// nothing to a start or to a run without those files.
//
// The module is loaded from the program's own folder: in the build tree and
// in both install layouts it lies beside the program. It is never unloaded;
// its functions are called until the process ends.

#include <QString>
#include <QtGlobal>
#include <initializer_list>
#include <vector>

namespace arkistomo {

/// A module as loaded: its functions, or in Finnish why it could not be
/// loaded.
struct ReaderModuleLoad {
    std::vector<QFunctionPointer> functions;  ///< in the order asked for; empty when not loaded
    QString problem;                          ///< empty once loaded
};

/// The folder the modules are loaded from: the program's own. Empty
/// without an application object, which alone knows where the program is.
QString reader_module_folder();

/// Loads the module `file_name` ("arkistomo_video.so") from `folder` and
/// looks up every one of `symbols` in it. `reader` names the reader in the
/// problem texts ("videoiden lukija"). A problem names the module's file
/// but never the folder: the error report promises no folder paths.
ReaderModuleLoad load_reader_module(const QString& folder, const QString& file_name,
                                    std::initializer_list<const char*> symbols,
                                    const QString& reader);

}  // namespace arkistomo
