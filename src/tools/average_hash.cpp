#include "tools/average_hash.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "catalogue/heif_image.h"
#include "catalogue/image_integrity.h"
#include "catalogue/image_library.h"
#include "catalogue/image_support.h"
#include "catalogue/jpeg_header.h"
#include "tools/exif_orientation.h"
#include "tools/jpeg_luma.h"

namespace arkistomo {

namespace {

constexpr int SIDE = 8;
// A JPEG is decoded at the smallest scale of eighths that keeps at least
// this many pixels on its shorter side: 1/8 for any photo of a megapixel or
// more. Measured on 2 000 photo-like 2000 × 1500 JPEGs against the whole
// picture decoded in colour, 89 % of the hashes at 1/8 are the same and the
// rest differ by 1 to 5 bits; 2/8 keeps 95 % the same but takes a fifth
// more time, and what remains at 1/8 is mostly reading the compressed data.
constexpr int MIN_DECODED_SIDE = 128;

double sinc(double x) {
    if (x == 0.0) return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos3(double x) { return (x > -3.0 && x < 3.0) ? sinc(x) * sinc(x / 3.0) : 0.0; }

// The taps of one output position: a run of input positions from `first`.
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

// The filter is stretched by the reduction factor so that every input pixel
// contributes when shrinking; weights are normalised so that a uniform line
// stays exactly uniform. The input's pixels reach `span` of their widths,
// which is less than their number when the last one stands for only part
// of a pixel.
std::vector<Taps> lanczos_taps(int in_size, double span, int out_size) {
    const double scale = span / out_size;
    const double stretch = std::max(scale, 1.0);
    const double support = 3.0 * stretch;
    std::vector<Taps> taps(out_size);
    for (int out = 0; out < out_size; ++out) {
        const double center = (out + 0.5) * scale;
        const int first = std::max(static_cast<int>(center - support + 0.5), 0);
        const int last = std::min(static_cast<int>(center + support + 0.5), in_size);
        Taps& t = taps[out];
        t.first = first;
        double total = 0.0;
        for (int x = first; x < last; ++x) {
            const double w = lanczos3((x - center + 0.5) / stretch);
            t.weights.push_back(w);
            total += w;
        }
        if (total != 0.0)
            for (double& w : t.weights) w /= total;
    }
    return taps;
}

std::uint8_t to_byte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Rows first, then columns, each pass rounded back to 8 bits. Every sum
// adds its taps one after the other, in order; several sums are carried
// side by side only so that the processor need not wait for each addition.
std::array<std::uint8_t, 64> resize_to_8x8(const GreyImage& grey) {
    const int w = grey.width;
    const int h = grey.height;
    const std::vector<Taps> across = lanczos_taps(w, grey.across(), SIDE);
    std::vector<std::uint8_t> narrow(static_cast<std::size_t>(h) * SIDE);
    constexpr int ROWS_TOGETHER = 4;
    for (int y = 0; y < h; y += ROWS_TOGETHER) {
        // Past the last row, the last row again; those sums are not kept.
        std::array<const std::uint8_t*, ROWS_TOGETHER> lines{};
        for (int r = 0; r < ROWS_TOGETHER; ++r)
            lines[r] = grey.pixels.data() + static_cast<std::size_t>(std::min(y + r, h - 1)) * w;
        for (int x = 0; x < SIDE; ++x) {
            const Taps& t = across[x];
            std::array<double, ROWS_TOGETHER> sums{};
            for (std::size_t k = 0; k < t.weights.size(); ++k)
                for (int r = 0; r < ROWS_TOGETHER; ++r)
                    sums[r] += t.weights[k] * lines[r][t.first + k];
            for (int r = 0; r < ROWS_TOGETHER && y + r < h; ++r)
                narrow[static_cast<std::size_t>(y + r) * SIDE + x] = to_byte(sums[r]);
        }
    }
    const std::vector<Taps> down = lanczos_taps(h, grey.down(), SIDE);
    std::array<std::uint8_t, 64> out{};
    for (int y = 0; y < SIDE; ++y) {
        const Taps& t = down[y];
        std::array<double, SIDE> sums{};
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
            const std::uint8_t* line = narrow.data() + (t.first + k) * SIDE;
            for (int x = 0; x < SIDE; ++x) sums[x] += t.weights[k] * line[x];
        }
        for (int x = 0; x < SIDE; ++x) out[y * SIDE + x] = to_byte(sums[x]);
    }
    return out;
}

bool starts_as_jpeg(const QByteArray& head) { return head.startsWith("\xFF\xD8"); }

std::optional<JpegHeader> header_of_jpeg(const QByteArray& jpeg) {
    QBuffer buffer;
    buffer.setData(jpeg);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    return read_jpeg_header(buffer);
}

int orientation_of_jpeg(const QByteArray& jpeg) {
    const std::optional<JpegHeader> header = header_of_jpeg(jpeg);
    return header ? exif_orientation(header->exif) : EXIF_AS_STORED;
}

// Four channels are CMYK or YCCK, whose brightness the JPEG decoder cannot
// give on its own.
bool is_cmyk_jpeg(const QByteArray& jpeg) {
    const std::optional<JpegHeader> header = header_of_jpeg(jpeg);
    return header && header->components == 4;
}

// A JPEG gives its brightness straight from the decoder at reduced size;
// it is read once, into memory, for the decoder and the orientation tag.
std::optional<GreyImage> upright_jpeg_luma(const QByteArray& jpeg,
                                           const std::atomic<bool>* cancel) {
    std::optional<GreyImage> luma =
        decode_jpeg_luma(jpeg, MIN_DECODED_SIDE, JpegLumaDecoder::fastest, cancel);
    if (!luma) return std::nullopt;
    return upright(*luma, orientation_of_jpeg(jpeg));
}

void take_grey(void* receiver, const DecodedPixels& pixels) {
    *static_cast<GreyImage*>(receiver) = grey_of(pixels);
}

// Other formats, and the JPEGs whose colours the decoder cannot give as
// luma (CMYK), go through the image library at full size. Its decoders
// fill in or give up on a cut file in their own ways, so a file whose
// structure says that data is missing counts as unreadable before any of
// them sees it.
GreyImage grey_from_library(const QString& path) {
    if (image_is_truncated(path)) return {};
    GreyImage grey;
    if (is_heif_path(path)) {
        if (heif_enabled()) decode_heif_pixels(path, take_grey, &grey);
        return grey;
    }
    // A picture larger than this is no photo; its header is damaged or
    // made to harm.
    decode_image_pixels(path, JPEG_MAX_SIDE, JPEG_MAX_PIXELS, take_grey, &grey);
    return grey;
}

// The picture in its viewing orientation, in grey. A JPEG that the JPEG
// decoder turns down as damaged fails here too; only one whose colours
// have no luma goes on to the image library.
GreyImage upright_grey(const QString& path, const std::atomic<bool>* cancel) {
    if (is_heif_path(path)) return grey_from_library(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (starts_as_jpeg(file.peek(2))) {
        const QByteArray jpeg = file.readAll();
        if (std::optional<GreyImage> luma = upright_jpeg_luma(jpeg, cancel))
            return std::move(*luma);
        if (!is_cmyk_jpeg(jpeg)) return {};
    }
    file.close();
    return grey_from_library(path);
}

}  // namespace

std::array<std::uint8_t, 64> grey_8x8(const GreyImage& grey) { return resize_to_8x8(grey); }

std::optional<std::uint64_t> average_hash_of_grey(const GreyImage& grey) {
    if (grey.empty()) return std::nullopt;
    const std::array<std::uint8_t, 64> values = resize_to_8x8(grey);
    int sum = 0;
    for (std::uint8_t v : values) sum += v;
    // value >= sum / 64, compared without a fraction.
    std::uint64_t hash = 0;
    for (std::uint8_t v : values) hash = (hash << 1) | (64 * v >= sum ? 1u : 0u);
    return hash;
}

std::optional<std::uint64_t> average_hash(const QString& path, const std::atomic<bool>* cancel) {
    try {
        return average_hash_of_grey(upright_grey(path, cancel));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace arkistomo
