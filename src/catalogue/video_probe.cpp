/*
 * Loads the video reader module once, on first use, and routes every tag read through it.
 * get_video_metadata opens the file and hands it to read_video_metadata. That function calls the
 * module's read_tags and turns the resulting tag document into a date and a device. When the
 * module cannot be loaded, its function pointers stay null, every read gives empty metadata, and
 * the version text reports why.
 */
#include "catalogue/video_probe.h"

#include <QFile>
#include <QFileInfo>

#include "catalogue/reader_module.h"
#include "catalogue/video_probe_module.h"

namespace arkistomo {
namespace {

// The module beside the program, loaded by the first call from any thread.
const VideoModule& video_module() {
    // A function-local static is initialised once even when several threads make the first call
    // together, so a failed load is not retried later in the process.
    static const VideoModule module = load_video_module(reader_module_folder());
    return module;
}

}  // namespace

QString video_module_file_name() { return QStringLiteral(ARKISTOMO_VIDEO_MODULE_FILE); }

VideoModule load_video_module(const QString& folder) {
    const ReaderModuleLoad load =
        load_reader_module(folder, video_module_file_name(),
                           {VIDEO_MODULE_VERSION_SYMBOL, VIDEO_MODULE_READ_TAGS_SYMBOL},
                           QStringLiteral("videoiden lukija"));
    // An empty function list means the load failed; both pointers stay null, which is what
    // read_video_metadata and video_reader_available test.
    if (load.functions.empty()) return {nullptr, nullptr, load.problem};
    return {reinterpret_cast<VideoModuleVersion>(load.functions[0]),
            reinterpret_cast<VideoModuleReadTags>(load.functions[1]), QString()};
}

QString video_module_version_text(const VideoModule& module) {
    if (!module.version)
        return QStringLiteral("ei käytössä: videoiden lukijaa ei voitu ladata (%1), joten videoiden "
                              "päivämääriä ja laitteita ei lueta")
            .arg(module.problem);
    // Each byte of the packed value is one part: 0x3D0764 gives 61.7.100.
    const unsigned version = module.version();
    // libavformat's AV_VERSION_MAJOR, _MINOR and _MICRO.
    return QStringLiteral("%1.%2.%3").arg(version >> 16).arg((version >> 8) & 0xFF).arg(version & 0xFF);
}

QString video_reader_version() { return video_module_version_text(video_module()); }

bool video_reader_available() { return video_module().read_tags != nullptr; }

VideoMetadata read_video_metadata(QIODevice& device, const QString& name,
                                  const ProbeLimits& limits) {
    const VideoModule& module = video_module();
    nlohmann::ordered_json document;
    if (!module.read_tags || !module.read_tags(&device, &name, &limits, &document)) return {};
    try {
        return video_metadata_from_document(document);
    } catch (...) {
        return {};
    }
}

VideoMetadata get_video_metadata(const QString& path, std::chrono::milliseconds timeout,
                                 const std::atomic<bool>* cancel) {
    const ProbeLimits limits = ProbeLimits::from_now(timeout, cancel);
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return read_video_metadata(file, QFileInfo(path).fileName(), limits);
}

}  // namespace arkistomo
