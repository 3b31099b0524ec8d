#pragma once
// Capture date and device of a video, read from its container tags with the
// external ffprobe program of FFmpeg (optional: the user installs it).
//
// One process per video, waited for on the calling thread; nothing is
// shared between calls, so any thread may probe.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/local_datetime.h"

namespace arkistomo {

struct VideoMetadata {
    std::optional<LocalDateTime> capture_date;
    QString device;  ///< raw device text, possibly empty
};

/// How long one probe may run before it is killed: a damaged file or an
/// unreachable network share costs the scan at most this much.
inline constexpr std::chrono::milliseconds FFPROBE_TIMEOUT{20'000};

/// Full path (native separators) of the program "ffprobe" on the executable
/// search path, with the system's executable extensions on Windows; empty
/// when it is not found.
QString get_ffprobe_path();

/// Runs ffprobe (at `ffprobe_path`, never through a shell) on the video and
/// reads its tags. Every failure (no program, start failure, time-out, exit
/// code other than 0, output that is not JSON or absurdly large) gives no
/// date and an empty device. On Windows no console window appears. Setting
/// `cancel` stops the probe within a fraction of a second, with no result.
VideoMetadata get_video_metadata(const QString& path, const QString& ffprobe_path,
                                 std::chrono::milliseconds timeout = FFPROBE_TIMEOUT,
                                 const std::atomic<bool>* cancel = nullptr);

/// The tags read from ffprobe's JSON output (standard output as bytes, the
/// part of get_video_metadata that does not run a process). Tag maps are
/// the format's tags, then each stream's; the date is the first value of
/// "creation_time", "com.apple.quicktime.creationdate", "date" (exact
/// spelling) in the first map that has one that parses; the device comes
/// from the first map that has a model or a make (any letter case).
VideoMetadata video_metadata_from_json(const QByteArray& output);

/// The value of the first of `names` present in the tag map with a
/// non-empty value, keys compared after case folding (of two keys that fold
/// alike the later wins), trimmed. Empty when none is, or when `tags` is
/// not an object.
QString ffprobe_tag(const nlohmann::ordered_json& tags, std::initializer_list<const char*> names);

}  // namespace arkistomo
