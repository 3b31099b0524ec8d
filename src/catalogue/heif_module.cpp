// The HEIC/HEIF reader module: the container's boxes and the decoded
// pixels of a HEIC photo read with libheif, the only code of the program
// that uses it. Loaded by heif_image.cpp when the first HEIC is read.

#include "catalogue/heif_module.h"

#include <libheif/heif.h>

#include <QIODevice>
#include <memory>
#include <optional>
#include <type_traits>

namespace arkistomo {
namespace {

// --- Reading through a QIODevice ----------------------------------------------------

// libheif reads through the program's open file, whichever name it has.
int64_t position(void* file) { return static_cast<QIODevice*>(file)->pos(); }

int read(void* data, size_t size, void* file) {
    const auto wanted = static_cast<qint64>(size);
    return static_cast<QIODevice*>(file)->read(static_cast<char*>(data), wanted) == wanted ? 0 : 1;
}

int seek(int64_t to, void* file) { return static_cast<QIODevice*>(file)->seek(to) ? 0 : 1; }

heif_reader_grow_status wait_for_file_size(int64_t target_size, void* file) {
    return target_size <= static_cast<QIODevice*>(file)->size() ? heif_reader_grow_status_size_reached
                                                                 : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader DEVICE_READER = {1, position, read, seek, wait_for_file_size};

struct HeifFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(heif_image* image) const { heif_image_release(image); }
};

using Context = std::unique_ptr<heif_context, HeifFree>;
using Handle = std::unique_ptr<heif_image_handle, HeifFree>;
using Image = std::unique_ptr<heif_image, HeifFree>;

// The container read from the start of the file; only its boxes are read
// here, the image data when an image is decoded.
Context open_container(QIODevice& file) {
    if (!file.seek(0)) return nullptr;
    Context context(heif_context_alloc());
    if (!context ||
        heif_context_read_from_reader(context.get(), &DEVICE_READER, &file, nullptr).code != heif_error_Ok)
        return nullptr;
    return context;
}

// The primary image of the container: the photo, where the others are its
// thumbnails and depth maps. The handle needs its context.
struct Primary {
    Context context;
    Handle handle;
};

std::optional<Primary> open_primary(QIODevice& file) {
    Primary primary{open_container(file), nullptr};
    if (!primary.context) return std::nullopt;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(primary.context.get(), &handle).code != heif_error_Ok)
        return std::nullopt;
    primary.handle.reset(handle);
    return primary;
}

QByteArray exif_block(const heif_image_handle* handle, qint64 max_bytes) {
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return {};
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size == 0 || size > static_cast<size_t>(max_bytes)) return {};
    QByteArray block(static_cast<qsizetype>(size), '\0');
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return {};
    return block;
}

}  // namespace
}  // namespace arkistomo

extern "C" {

Q_DECL_EXPORT const char* arkistomo_heif_version() { return heif_get_version(); }

Q_DECL_EXPORT bool arkistomo_heif_can_decode() {
    try {
        return heif_have_decoder_for_format(heif_compression_HEVC) != 0;
    } catch (...) {
        return false;
    }
}

Q_DECL_EXPORT bool arkistomo_heif_read_header(QIODevice* file, qint64 max_exif_bytes,
                                              arkistomo::HeifHeader* header) {
    using namespace arkistomo;
    try {
        const std::optional<Primary> primary = open_primary(*file);
        if (!primary) return false;
        const heif_image_handle* handle = primary->handle.get();
        header->width = heif_image_handle_get_width(handle);
        header->height = heif_image_handle_get_height(handle);
        header->exif = exif_block(handle, max_exif_bytes);
        return true;
    } catch (...) {
        return false;
    }
}

// libheif applies the file's own rotation and mirroring while decoding.
Q_DECL_EXPORT bool arkistomo_heif_decode(QIODevice* file, arkistomo::PixelSink sink, void* receiver) {
    using namespace arkistomo;
    try {
        const std::optional<Primary> primary = open_primary(*file);
        if (!primary) return false;
        heif_image* decoded = nullptr;
        if (heif_decode_image(primary->handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                              nullptr)
                .code != heif_error_Ok)
            return false;
        const Image image(decoded);
        int stride = 0;
        const uint8_t* data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
        const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
        if (!data || width <= 0 || height <= 0) return false;
        sink(receiver, DecodedPixels{data, width, height, stride, PixelLayout::rgba8888});
        return true;
    } catch (...) {
        return false;
    }
}

}  // extern "C"

// The types the program calls these through.
static_assert(std::is_same_v<decltype(&arkistomo_heif_version), arkistomo::HeifModuleVersion>);
static_assert(std::is_same_v<decltype(&arkistomo_heif_can_decode), arkistomo::HeifModuleCanDecode>);
static_assert(std::is_same_v<decltype(&arkistomo_heif_read_header), arkistomo::HeifModuleReadHeader>);
static_assert(std::is_same_v<decltype(&arkistomo_heif_decode), arkistomo::HeifModuleDecode>);
