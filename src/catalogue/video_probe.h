#pragma once
// Capture date and device of a video, read from its container tags with
// FFmpeg's libavformat in the calling thread. libavformat is the library
// that ffprobe fronts, so the tag maps are those that ffprobe's
// `-show_entries format_tags=…:stream_tags=…` would print, without a
// process per video. Whether videos are probed at all is still decided by
// finding the ffprobe program (the user installs it; the window and the
// summary speak of it).
//
// Nothing is shared between calls, so any thread may probe.

#include <QString>
#include <atomic>
#include <chrono>

#include "catalogue/video_tags.h"

class QIODevice;

namespace arkistomo {

/// How long reading one video may take: a damaged file or a slow network
/// share costs the scan at most about this much.
inline constexpr std::chrono::milliseconds FFPROBE_TIMEOUT{20'000};

/// Full path (native separators) of the program "ffprobe" on the executable
/// search path, with the system's executable extensions on Windows; empty
/// when it is not found.
QString get_ffprobe_path();

/// When a read gives up: at its deadline, or as soon as `cancel` is set.
/// Both are looked at before every read from the file and in libavformat's
/// own loops (its interrupt callback).
struct ProbeLimits {
    std::chrono::steady_clock::time_point deadline;
    const std::atomic<bool>* cancel = nullptr;

    static ProbeLimits from_now(std::chrono::milliseconds timeout,
                                const std::atomic<bool>* cancel = nullptr);
    bool reached() const;
};

/// Reads the tags of the video in the file. Every failure (no such file,
/// not a video, damaged beyond its header, the limits reached) gives no
/// date and an empty device. Never fails.
VideoMetadata get_video_metadata(const QString& path,
                                 std::chrono::milliseconds timeout = FFPROBE_TIMEOUT,
                                 const std::atomic<bool>* cancel = nullptr);

/// The same for the bytes of a device that is open for reading and can
/// seek; `name` (the file name) only helps libavformat recognise the
/// container, as a file's extension does. The seam through which tests read
/// from a device that stalls.
VideoMetadata read_video_metadata(QIODevice& input, const QString& name, const ProbeLimits& limits);

}  // namespace arkistomo
