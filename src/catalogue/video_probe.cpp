#include "catalogue/video_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include "catalogue/video_probe_module.h"

namespace arkistomo {
namespace {

// The module beside the program, loaded by the first call from any thread.
// Without an application object there is no program folder to look in.
const VideoModule& video_module() {
    static const VideoModule module =
        QCoreApplication::instance()
            ? load_video_module(QCoreApplication::applicationDirPath())
            : VideoModule{nullptr, nullptr, QStringLiteral("ohjelman kansio ei ole tiedossa")};
    return module;
}

// The loader's own words name the module by its full path; the error
// report promises no folder paths, and the file name is what tells.
QString without_folder(QString text, const QString& folder) {
    for (const QString& form : {folder, QDir::toNativeSeparators(folder)})
        text.replace(form + QLatin1Char('/'), QString()).replace(form + QLatin1Char('\\'), QString());
    return text;
}

}  // namespace

QString video_module_file_name() { return QStringLiteral(ARKISTOMO_VIDEO_MODULE_FILE); }

VideoModule load_video_module(const QString& folder) {
    const QString path = QDir(folder).filePath(video_module_file_name());
    if (!QFileInfo::exists(path))
        return {nullptr, nullptr, QStringLiteral("%1 puuttuu ohjelman kansiosta").arg(video_module_file_name())};
    // Never unloaded: the functions are called until the process ends.
    auto* library = new QLibrary(path);
    if (!library->load())
        return {nullptr, nullptr, without_folder(library->errorString(), folder)};
    VideoModule module{
        reinterpret_cast<VideoModuleVersion>(library->resolve(VIDEO_MODULE_VERSION_SYMBOL)),
        reinterpret_cast<VideoModuleReadTags>(library->resolve(VIDEO_MODULE_READ_TAGS_SYMBOL)),
        QString()};
    if (!module.version || !module.read_tags)
        return {nullptr, nullptr,
                QStringLiteral("%1 ei ole tämän ohjelmaversion videoiden lukija")
                    .arg(video_module_file_name())};
    return module;
}

QString video_module_version_text(const VideoModule& module) {
    if (!module.version)
        return QStringLiteral("ei käytössä: videoiden lukijaa ei voitu ladata (%1), joten videoiden "
                              "päivämääriä ja laitteita ei lueta")
            .arg(module.problem);
    const unsigned version = module.version();
    // libavformat's AV_VERSION_MAJOR, _MINOR and _MICRO.
    return QStringLiteral("%1.%2.%3").arg(version >> 16).arg((version >> 8) & 0xFF).arg(version & 0xFF);
}

QString video_reader_version() { return video_module_version_text(video_module()); }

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
