#include "catalogue/video_probe.h"

#include "catalogue/capture_dates.h"
#include "common/casefold.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace arkistomo {
namespace {

using Json = nlohmann::ordered_json;

// Tags asked for with -show_entries; this keeps the output to what is read.
const char* const TAG_LIST =
    "creation_time,com.apple.quicktime.creationdate,date,make,model,make_and_model,"
    "com.apple.quicktime.make,com.apple.quicktime.model,com.android.manufacturer,"
    "com.android.model";

// The real output is a few kilobytes; a probe that keeps writing is broken.
constexpr qsizetype MAX_OUTPUT_BYTES = 8 * 1024 * 1024;

// Time allowed for a killed probe to be reaped.
constexpr int REAP_MS = 5000;

QStringList ffprobe_arguments(const QString& path) {
    const QString tags = QString::fromLatin1(TAG_LIST);
    return {QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-show_entries"),
            QStringLiteral("format_tags=") + tags + QStringLiteral(":stream_tags=") + tags,
            QStringLiteral("-of"),
            QStringLiteral("json"),
            path};
}

// --- Running the probe --------------------------------------------------------

void prepare(QProcess& process, const QString& ffprobe_path, const QString& video) {
    process.setProgram(ffprobe_path);
    // An absolute path keeps a name such as "-x.mp4" or "http:x.mp4" from
    // being read as an option or a protocol.
    process.setArguments(
        ffprobe_arguments(QDir::toNativeSeparators(QFileInfo(video).absoluteFilePath())));
    process.setStandardInputFile(QProcess::nullDevice());
    // Standard error is never read; discarding it means it cannot fill a
    // pipe and stall the probe, nor pile up in memory.
    process.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    // No console window flashes up for each video.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
#endif
}

// How long one wait lasts before the deadline and the cancel flag are
// looked at again.
constexpr int SLICE_MS = 50;

int slice_ms(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, SLICE_MS));
}

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Kills a probe that overran its time or its output, or was cancelled, and
// reaps it.
std::optional<QByteArray> stop(QProcess& process) {
    process.kill();
    process.waitForFinished(REAP_MS);
    return std::nullopt;
}

// Standard output of a probe that finished in time with exit code 0.
std::optional<QByteArray> run_probe(QProcess& process, std::chrono::milliseconds timeout,
                                    const std::atomic<bool>* cancel) {
    const QDeadlineTimer deadline(timeout);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(
            static_cast<int>(std::min<qint64>(deadline.remainingTime(), INT_MAX))))
        return stop(process);
    QByteArray output;
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired() || cancelled(cancel)) return stop(process);
        // No new output while still running: the probe may have closed its
        // output and have yet to exit.
        if (!process.waitForReadyRead(slice_ms(deadline)) &&
            process.state() != QProcess::NotRunning)
            process.waitForFinished(slice_ms(deadline));
        output.append(process.readAllStandardOutput());
        if (output.size() > MAX_OUTPUT_BYTES) return stop(process);
    }
    output.append(process.readAllStandardOutput());
    if (output.size() > MAX_OUTPUT_BYTES || cancelled(cancel)) return std::nullopt;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return output;
}

// --- Reading the output ---------------------------------------------------------

QString text_form(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

std::vector<const Json*> tag_maps(const Json& document) {
    std::vector<const Json*> maps;
    if (!document.is_object()) return maps;
    const auto format = document.find("format");
    if (format != document.end() && format->is_object()) {
        const auto tags = format->find("tags");
        if (tags != format->end() && tags->is_object()) maps.push_back(&*tags);
    }
    const auto streams = document.find("streams");
    if (streams == document.end() || !streams->is_array()) return maps;
    for (const Json& stream : *streams) {
        if (!stream.is_object()) continue;
        const auto tags = stream.find("tags");
        if (tags != stream.end() && tags->is_object()) maps.push_back(&*tags);
    }
    return maps;
}

// Date keys are matched exactly as written: "Creation_Time" is not one.
std::optional<LocalDateTime> date_of(const std::vector<const Json*>& maps) {
    for (const Json* tags : maps)
        for (const char* key : {"creation_time", "com.apple.quicktime.creationdate", "date"}) {
            const auto value = tags->find(key);
            if (value == tags->end() || !value->is_string()) continue;
            if (auto date = parse_datetime(QString::fromStdString(value->get<std::string>())))
                return date;
        }
    return std::nullopt;
}

// The make is left out when the model already contains it ("Apple" with
// "Apple iPhone 15" gives "Apple iPhone 15").
QString device_of(const std::vector<const Json*>& maps) {
    for (const Json* tags : maps) {
        const QString model = ffprobe_tag(
            *tags, {"make_and_model", "com.apple.quicktime.model", "com.android.model", "model"});
        const QString make =
            ffprobe_tag(*tags, {"com.apple.quicktime.make", "com.android.manufacturer", "make"});
        if (!make.isEmpty() && !model.isEmpty() && !casefold(model).contains(casefold(make)))
            return make + QLatin1Char(' ') + model;
        if (!model.isEmpty()) return model;
        if (!make.isEmpty()) return make;
    }
    return {};
}

}  // namespace

QString get_ffprobe_path() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    return found.isEmpty() ? QString() : QDir::toNativeSeparators(found);
}

QString ffprobe_tag(const Json& tags, std::initializer_list<const char*> names) {
    if (!tags.is_object()) return {};
    QHash<QString, const Json*> by_folded_key;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        by_folded_key.insert(casefold(QString::fromStdString(it.key())), &it.value());
    for (const char* name : names) {
        const Json* value = by_folded_key.value(casefold(QString::fromUtf8(name)), nullptr);
        if (!value || value->is_null()) continue;
        const QString text = text_form(*value);
        if (!text.isEmpty()) return string_value(text);
    }
    return {};
}

VideoMetadata video_metadata_from_json(const QByteArray& output) {
    // Invalid UTF-8 becomes U+FFFD first: the JSON reader rejects it, and
    // one odd byte in a tag should not cost the whole result.
    const std::string text = QString::fromUtf8(output).toStdString();
    const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return {};
    const std::vector<const Json*> maps = tag_maps(document);
    return {date_of(maps), device_of(maps)};
}

VideoMetadata get_video_metadata(const QString& path, const QString& ffprobe_path,
                                 std::chrono::milliseconds timeout,
                                 const std::atomic<bool>* cancel) {
    if (ffprobe_path.isEmpty() || path.isEmpty()) return {};
    try {
        QProcess process;
        prepare(process, ffprobe_path, path);
        const std::optional<QByteArray> output = run_probe(process, timeout, cancel);
        return output ? video_metadata_from_json(*output) : VideoMetadata{};
    } catch (...) {
        return {};
    }
}

}  // namespace arkistomo
