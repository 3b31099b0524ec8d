#include "tools/average_hash.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "catalogue/heif_image.h"
#include "catalogue/image_support.h"

namespace arkistomo {

namespace {

constexpr int SIDE = 8;
// A JPEG is decoded at 1/2, 1/4 or 1/8 of its size when at least this many
// pixels per side remain. Measured on 2 000 photo-like 3-megapixel JPEGs,
// 95 % then get exactly the hash of the whole picture and the rest differ
// by a bit or two, at less than a third of the decoding time; at 64 pixels
// it was 77 % for hardly any more speed.
constexpr int MIN_DECODED_SIDE = 256;
constexpr int JPEG_FAST_SCALING_QUALITY = 25;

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
// stays exactly uniform.
std::vector<Taps> lanczos_taps(int in_size, int out_size) {
    const double scale = static_cast<double>(in_size) / out_size;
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

// 8-bit grey with the BT.601 luma weights, rounded to the nearest value.
std::vector<std::uint8_t> to_grey(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            grey[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(
                (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p) + 500) / 1000);
        }
    }
    return grey;
}

// Rows first, then columns, each pass rounded back to 8 bits.
std::array<std::uint8_t, 64> resize_to_8x8(const std::vector<std::uint8_t>& grey, int w, int h) {
    const std::vector<Taps> across = lanczos_taps(w, SIDE);
    std::vector<std::uint8_t> narrow(static_cast<std::size_t>(h) * SIDE);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* line = grey.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < SIDE; ++x) {
            double sum = 0.0;
            const Taps& t = across[x];
            for (std::size_t k = 0; k < t.weights.size(); ++k) sum += t.weights[k] * line[t.first + k];
            narrow[static_cast<std::size_t>(y) * SIDE + x] = to_byte(sum);
        }
    }
    const std::vector<Taps> down = lanczos_taps(h, SIDE);
    std::array<std::uint8_t, 64> out{};
    for (int y = 0; y < SIDE; ++y) {
        const Taps& t = down[y];
        for (int x = 0; x < SIDE; ++x) {
            double sum = 0.0;
            for (std::size_t k = 0; k < t.weights.size(); ++k)
                sum += t.weights[k] * narrow[(t.first + k) * SIDE + x];
            out[y * SIDE + x] = to_byte(sum);
        }
    }
    return out;
}

// The decoder of a JPEG can shrink by 2, 4 or 8 while decoding. Asking for
// the whole-number quotient makes it pick exactly that factor; other
// formats are decoded at full size, since scaling them would be a
// different filter applied after decoding.
QImage decode_upright(const QString& path) {
    if (is_heif_path(path)) return heif_enabled() ? decode_heif_image(path) : QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.format() == "jpeg") {
        // Qt's JPEG reader shrinks while decoding only below quality 50;
        // at its default it decodes the whole picture and scales it after.
        // A width or height that the factor does not divide leaves the
        // decoder one line over, which the reader then drops.
        reader.setQuality(JPEG_FAST_SCALING_QUALITY);
        const QSize size = reader.size();
        for (int factor : {8, 4, 2}) {
            if (size.isValid() && size.width() / factor >= MIN_DECODED_SIDE &&
                size.height() / factor >= MIN_DECODED_SIDE) {
                reader.setScaledSize(QSize(size.width() / factor, size.height() / factor));
                break;
            }
        }
    }
    return reader.read();
}

}  // namespace

std::array<std::uint8_t, 64> grey_8x8(const QImage& image) {
    return resize_to_8x8(to_grey(image), image.width(), image.height());
}

std::optional<std::uint64_t> average_hash_of_image(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const std::array<std::uint8_t, 64> values = grey_8x8(image);
    int sum = 0;
    for (std::uint8_t v : values) sum += v;
    // value >= sum / 64, compared without a fraction.
    std::uint64_t hash = 0;
    for (std::uint8_t v : values) hash = (hash << 1) | (64 * v >= sum ? 1u : 0u);
    return hash;
}

std::optional<std::uint64_t> average_hash(const QString& path) {
    try {
        return average_hash_of_image(decode_upright(path));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace arkistomo
