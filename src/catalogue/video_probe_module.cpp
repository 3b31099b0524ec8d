// The video reader module: the container tags of a video read with FFmpeg's
// libavformat, the only code of the program that uses it. Loaded by
// video_probe.cpp when the first video is read.

#include "catalogue/video_probe_module.h"

#include <QIODevice>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <type_traits>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/version.h>
}

#include "catalogue/video_probe.h"

namespace arkistomo {
namespace {

using Json = nlohmann::ordered_json;

// The buffer libavformat reads the file through.
constexpr int IO_BUFFER_BYTES = 64 * 1024;

void set_up_libav() {
    static std::once_flag once;
    // Damaged videos are routine; libavformat would describe each on stderr,
    // which ffprobe's "-v error" did too and which nobody read.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// --- Reading through a QIODevice ----------------------------------------------------

struct Input {
    QIODevice* device;
    ProbeLimits limits;
};

int read_input(void* opaque, uint8_t* buffer, int size) {
    auto* input = static_cast<Input*>(opaque);
    if (input->limits.reached()) return AVERROR_EXIT;
    const qint64 got = input->device->read(reinterpret_cast<char*>(buffer), size);
    if (got < 0) return AVERROR(EIO);
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t seek_input(void* opaque, int64_t offset, int whence) {
    QIODevice& device = *static_cast<Input*>(opaque)->device;
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return device.size();
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += device.pos();
            break;
        case SEEK_END:
            offset += device.size();
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (offset < 0 || !device.seek(offset)) return AVERROR(EIO);
    return offset;
}

int interrupted(void* opaque) { return static_cast<const ProbeLimits*>(opaque)->reached() ? 1 : 0; }

// A container that names other files or addresses (a playlist saved as
// .mp4, say) is read no further than itself: nothing else is ever opened.
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

struct IoContextFree {
    void operator()(AVIOContext* io) const {
        // libavformat may have replaced the buffer while probing; free the
        // one it holds now.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

struct FormatContextClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

std::unique_ptr<AVIOContext, IoContextFree> io_context(Input& input) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(IO_BUFFER_BYTES));
    if (!buffer) return nullptr;
    AVIOContext* io =
        avio_alloc_context(buffer, IO_BUFFER_BYTES, 0, &input, read_input, nullptr, seek_input);
    if (!io) av_free(buffer);
    return std::unique_ptr<AVIOContext, IoContextFree>(io);
}

// Opens the container and reads its header, where the tags are. Nothing
// when it cannot (libavformat frees the context itself then).
std::unique_ptr<AVFormatContext, FormatContextClose> open_container(AVIOContext* io, Input& input,
                                                                    const QString& name) {
    AVFormatContext* context = avformat_alloc_context();
    if (!context) return nullptr;
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->interrupt_callback = {interrupted, &input.limits};
    context->io_open = refuse_nested_open;
    if (avformat_open_input(&context, name.toUtf8().constData(), nullptr, nullptr) < 0)
        return nullptr;
    return std::unique_ptr<AVFormatContext, FormatContextClose>(context);
}

// --- Tag maps as ffprobe prints them -------------------------------------------------

// ffprobe's -show_entries matches the names it was given without regard to
// ASCII letter case; so does this.
bool asked_for(const char* key) {
    for (const char* name : VIDEO_TAG_NAMES)
        if (QByteArray(key).compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Invalid UTF-8 becomes U+FFFD, as it did when ffprobe's output was read.
std::string utf8(const char* text) { return QString::fromUtf8(text).toStdString(); }

Json tags_of(const AVDictionary* dictionary) {
    Json tags = Json::object();
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)))
        if (asked_for(entry->key)) tags[utf8(entry->key)] = utf8(entry->value);
    return tags;
}

// {"format": {"tags": …}, "streams": [{"tags": …}, …]}
Json tag_document(const AVFormatContext& context) {
    Json document = Json::object();
    document["format"] = Json{{"tags", tags_of(context.metadata)}};
    Json streams = Json::array();
    for (unsigned i = 0; i < context.nb_streams; ++i)
        streams.push_back(Json{{"tags", tags_of(context.streams[i]->metadata)}});
    document["streams"] = std::move(streams);
    return document;
}

}  // namespace
}  // namespace arkistomo

extern "C" {

Q_DECL_EXPORT unsigned arkistomo_video_version() { return avformat_version(); }

Q_DECL_EXPORT bool arkistomo_video_read_tags(QIODevice* device, const QString* name,
                                             const arkistomo::ProbeLimits* limits,
                                             nlohmann::ordered_json* document) {
    using namespace arkistomo;
    try {
        set_up_libav();
        Input input{device, *limits};
        const auto io = io_context(input);
        if (!io) return false;
        const auto context = open_container(io.get(), input, *name);
        if (!context) return false;
        *document = tag_document(*context);
        return true;
    } catch (...) {
        return false;
    }
}

}  // extern "C"

// The types the program calls these through.
static_assert(std::is_same_v<decltype(&arkistomo_video_version), arkistomo::VideoModuleVersion>);
static_assert(std::is_same_v<decltype(&arkistomo_video_read_tags), arkistomo::VideoModuleReadTags>);
