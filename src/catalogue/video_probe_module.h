#pragma once
// The seam between the program and its video reader. The reader is a module
// of its own ("arkistomo_video" beside the program) that the program loads
// when it first reads a video: libavformat and the hundred-odd libraries it
// pulls in then cost nothing to a start or to a run without videos.
//
// The module exports the two functions below by name; both are called
// through the types here, so the program and the module always agree on
// them. Built together with the program, never mixed across versions.

#include <QString>
#include <nlohmann/json.hpp>

class QIODevice;

namespace arkistomo {

struct ProbeLimits;

/// libavformat's version as the module runs with it (avformat_version()).
using VideoModuleVersion = unsigned (*)();

/// Reads the container's tags into `document` ({"format": {"tags": …},
/// "streams": [{"tags": …}, …]}, see video_tags.h); false when the
/// container cannot be opened or the limits are reached first. Never throws.
using VideoModuleReadTags = bool (*)(QIODevice* input, const QString* name, const ProbeLimits* limits,
                                     nlohmann::ordered_json* document);

inline constexpr char VIDEO_MODULE_VERSION_SYMBOL[] = "arkistomo_video_version";
inline constexpr char VIDEO_MODULE_READ_TAGS_SYMBOL[] = "arkistomo_video_read_tags";

/// The module's file name as the build made it ("arkistomo_video.so",
/// "arkistomo_video.dll").
QString video_module_file_name();

/// The module as loaded: its functions, or in Finnish why it could not be
/// loaded.
struct VideoModule {
    VideoModuleVersion version = nullptr;
    VideoModuleReadTags read_tags = nullptr;
    QString problem;  ///< empty once loaded
};

/// Loads the module from the folder (the program's own: in the build tree
/// and in both install layouts the module lies beside the program). The
/// module stays loaded for the life of the process.
VideoModule load_video_module(const QString& folder);

/// What video_reader_version() says of the module: its libavformat version,
/// or that videos are not read and why.
QString video_module_version_text(const VideoModule& module);

}  // namespace arkistomo
