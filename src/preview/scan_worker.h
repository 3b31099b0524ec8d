#pragma once
// The scan: a source folder becomes the preview, one record per media file
// with its date, device, issues and planned target, plus the statistics.
//
// Runs on a background thread. It touches only its own inputs (copies), the
// cancel flag and the event sink; the result is handed over whole in the
// final event and never touched by the worker again.

#include <atomic>
#include <functional>

#include "catalogue/device_names.h"
#include "catalogue/media_discovery.h"
#include "catalogue/video_probe.h"
#include "preview/scan_events.h"

namespace arkistomo {

/// Everything a scan needs, taken on the user-interface thread at start.
struct ScanOptions {
    QString source;
    QString destination;
    bool include_subfolders = true;
    QString fallback_policy = QStringLiteral("uncertain");
    QString structure_policy = QStringLiteral("year_month");
    QString month_format = QStringLiteral("number");
    QString device_grouping = QStringLiteral("none");
    bool separate_media = false;
    QString default_device;
    DeviceAliases device_aliases;
    MediaFilter filter;
};

/// Reads one video's tags; must give up promptly once `cancel` is set.
using VideoProbe =
    std::function<VideoMetadata(const QString& path, const std::atomic<bool>& cancel)>;

/// How the scan reads a video; the window and tests may replace it. An
/// empty member means the real reader, built into the program.
struct ScanEnvironment {
    VideoProbe probe_video;
};

/// Runs one scan and posts exactly one final event: ScanDone, ScanCancelled
/// or WorkerError ("Esikatselu epäonnistui: …").
void scan_worker(const ScanOptions& options, const PreviewSignature& signature,
                 const std::atomic<bool>& cancel, const ScanEventSink& post,
                 const ScanEnvironment& environment = {});

}  // namespace arkistomo
