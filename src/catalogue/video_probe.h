#pragma once
// Capture date and device of a video, read from its container tags with
// FFmpeg's libavformat in the calling thread. libavformat is the library
// that ffprobe fronts, so the tag maps are those that ffprobe's
// `-show_entries format_tags=…:stream_tags=…` would print, without a
// process per video and without anything installed beside the program.
// libavformat lives in the video reader module beside the program, loaded
// when the first video is read (video_probe_module.h).
//
// Nothing but the loaded module is shared between calls, so any thread may
// probe.

#include <QString>
#include <atomic>
#include <chrono>

#include "catalogue/video_tags.h"

class QIODevice;

namespace arkistomo {

/// How long reading one video may take: a damaged file or a slow network
/// share costs the scan at most about this much.
inline constexpr std::chrono::milliseconds FFPROBE_TIMEOUT{20'000};

/// The version of libavformat that the program runs with ("61.7.100"), as
/// the library itself reports it: on Windows the DLL beside the program may
/// be another build than the headers it was compiled against. When the
/// video reader module cannot be loaded, says so in Finnish instead, with
/// the reason: no video then gets a date or a device from its tags. Loads
/// the module.
QString video_reader_version();

/// Whether the video reader module is loaded and can read tags; loads it.
bool video_reader_available();

/// When a read gives up: at its deadline, or as soon as `cancel` is set.
/// Both are looked at before every read from the file and in libavformat's
/// own loops (its interrupt callback).
struct ProbeLimits {
    std::chrono::steady_clock::time_point deadline;
    const std::atomic<bool>* cancel = nullptr;

    static ProbeLimits from_now(std::chrono::milliseconds timeout,
                                const std::atomic<bool>* cancel = nullptr) {
        return {std::chrono::steady_clock::now() + timeout, cancel};
    }
    // Inline: the video reader module calls it too.
    bool reached() const {
        return (cancel && cancel->load()) || std::chrono::steady_clock::now() >= deadline;
    }
};

/// Reads the tags of the video in the file. Every failure (no such file,
/// not a video, damaged beyond its header, the limits reached, no video
/// reader module) gives no date and an empty device. Never fails.
VideoMetadata get_video_metadata(const QString& path,
                                 std::chrono::milliseconds timeout = FFPROBE_TIMEOUT,
                                 const std::atomic<bool>* cancel = nullptr);

/// The same for the bytes of a device that is open for reading and can
/// seek; `name` (the file name) only helps libavformat recognise the
/// container, as a file's extension does. The seam through which tests read
/// from a device that stalls.
VideoMetadata read_video_metadata(QIODevice& input, const QString& name, const ProbeLimits& limits);

}  // namespace arkistomo
