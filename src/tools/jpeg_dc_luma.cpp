#include "tools/jpeg_dc_luma.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace arkistomo {

namespace {

constexpr int BLOCK_SIDE = 8;
constexpr int MAX_BLOCKS_IN_MCU = 10;  // the standard's limit, and the general decoder's
constexpr int RESTART_NUMBERS = 8;
// Zeros after the data: room for the reader's eight-byte loads, and for a
// whole MCU of codes read on into nothing (at most 10 blocks of 64 codes of
// 31 bits) before the check after the MCU notices.
constexpr std::size_t PADDING = 4096;

int ceil_div(int value, int divisor) { return (value + divisor - 1) / divisor; }

// The 1/8 pixel of a block, as the general decoder computes it: the
// coefficient and the quantiser as 16-bit values, the mean rounded, and the
// result put through its 10-bit wrapping clamp.
std::uint8_t pixel_of(int coefficient, int quantizer) {
    const int mean =
        (static_cast<std::int16_t>(coefficient) * static_cast<std::int16_t>(quantizer) + 4) >> 3;
    int wrapped = mean & 1023;
    if (wrapped >= 512) wrapped -= 1024;
    return static_cast<std::uint8_t>(std::clamp(wrapped + 128, 0, 255));
}

// The entropy-coded data with the stuffed zero bytes taken out, cut into
// the segments between restart markers.
struct Segments {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::vector<std::size_t> starts{0};  ///< byte offset of each segment
    std::vector<int> markers;            ///< the restart number that ends each segment but the last
    std::size_t size = 0;

    std::size_t end_bit(std::size_t segment) const {
        return 8 * (segment + 1 < starts.size() ? starts[segment + 1] : size);
    }
};

// As the general decoder reads it: FF 00 (after any number of FF) is a
// data byte FF, a restart marker starts a new segment, and any other marker
// or the end of the file ends the data.
Segments destuff(const std::uint8_t* data, std::size_t size) {
    Segments out;
    out.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size + PADDING);
    std::uint8_t* to = out.bytes.get();
    std::size_t at = 0;
    while (at < size) {
        const void* found = std::memchr(data + at, 0xFF, size - at);
        const std::size_t stop =
            found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data) : size;
        std::memcpy(to, data + at, stop - at);
        to += stop - at;
        at = stop;
        if (at == size) break;
        std::size_t next = at + 1;
        while (next < size && data[next] == 0xFF) ++next;
        if (next == size) break;
        const std::uint8_t code = data[next];
        at = next + 1;
        if (code == 0) {
            *to++ = 0xFF;
        } else if (code >= 0xD0 && code <= 0xD7) {
            out.markers.push_back(code - 0xD0);
            out.starts.push_back(static_cast<std::size_t>(to - out.bytes.get()));
        } else {
            break;
        }
    }
    out.size = static_cast<std::size_t>(to - out.bytes.get());
    std::memset(to, 0, PADDING);
    return out;
}

// Each block of an MCU: its component's tables and DC prediction, and its
// place among that component's blocks of the MCU.
struct BlockPlace {
    const DcCodes* dc;
    const AcCodes* ac;
    std::size_t component;
    bool luma;
    int across;
    int down;
};

bool supported(const JpegBaselineScan& scan) {
    if (scan.width <= 0 || scan.height <= 0 || !scan.data) return false;
    if (scan.components.empty() || scan.components.size() > 4) return false;
    int luma = 0;
    int blocks = 0;
    int max_h = 0;
    int max_v = 0;
    for (const JpegScanComponent& c : scan.components) {
        if (c.horizontal < 1 || c.horizontal > 4 || c.vertical < 1 || c.vertical > 4) return false;
        if (!c.dc_table || !c.ac_table) return false;
        luma += c.is_luma;
        blocks += c.horizontal * c.vertical;
        max_h = std::max(max_h, c.horizontal);
        max_v = std::max(max_v, c.vertical);
    }
    if (luma != 1) return false;
    if (scan.components.size() > 1 && blocks > MAX_BLOCKS_IN_MCU) return false;
    // Luma must be at full resolution, or the general decoder would scale it.
    const auto y = std::find_if(scan.components.begin(), scan.components.end(),
                                [](const JpegScanComponent& c) { return c.is_luma; });
    return y->horizontal == max_h && y->vertical == max_v;
}

// The blocks of one MCU in coding order, with the tables that decode them
// (kept alive here) and the MCU's size in blocks. A single component is
// coded block by block; several are interleaved in MCUs of each one's
// sampling factors, padded at the right and bottom edges.
struct McuLayout {
    std::vector<std::shared_ptr<const DcCodes>> dc_codes;
    std::vector<std::shared_ptr<const AcCodes>> ac_codes;
    std::vector<BlockPlace> places;
    int width = 1;
    int height = 1;
};

std::optional<McuLayout> mcu_layout(const JpegBaselineScan& scan) {
    McuLayout layout;
    const bool interleaved = scan.components.size() > 1;
    for (std::size_t ci = 0; ci < scan.components.size(); ++ci) {
        const JpegScanComponent& c = scan.components[ci];
        layout.dc_codes.push_back(dc_codes_for(*c.dc_table));
        layout.ac_codes.push_back(ac_codes_for(*c.ac_table));
        if (!layout.dc_codes.back() || !layout.ac_codes.back()) return std::nullopt;
        const int across = interleaved ? c.horizontal : 1;
        const int down = interleaved ? c.vertical : 1;
        for (int by = 0; by < down; ++by)
            for (int bx = 0; bx < across; ++bx)
                layout.places.push_back(
                    {layout.dc_codes[ci].get(), layout.ac_codes[ci].get(), ci, c.is_luma, bx, by});
        layout.width = std::max(layout.width, across);
        layout.height = std::max(layout.height, down);
    }
    return layout;
}

// One pixel for each block of the picture, the last column and row
// standing for what is left of the picture there.
GreyImage eighth_size_picture(const JpegBaselineScan& scan) {
    GreyImage picture;
    picture.width = ceil_div(scan.width, BLOCK_SIDE);
    picture.height = ceil_div(scan.height, BLOCK_SIDE);
    picture.span_width = scan.width / static_cast<double>(BLOCK_SIDE);
    picture.span_height = scan.height / static_cast<double>(BLOCK_SIDE);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    return picture;
}

}  // namespace

std::optional<GreyImage> luma_from_dc(const JpegBaselineScan& scan) {
    if (!supported(scan)) return std::nullopt;
    const std::optional<McuLayout> layout = mcu_layout(scan);
    if (!layout) return std::nullopt;
    const int mcus_across = ceil_div(scan.width, BLOCK_SIDE * layout->width);
    const int mcus_down = ceil_div(scan.height, BLOCK_SIDE * layout->height);
    GreyImage picture = eighth_size_picture(scan);

    const Segments segments = destuff(scan.data, scan.size);
    JpegBitReader bits(segments.bytes.get());
    std::size_t segment = 0;
    std::size_t segment_end = segments.end_bit(0);
    unsigned until_restart = scan.restart_interval;
    std::vector<int> last_dc(scan.components.size(), 0);

    for (int my = 0; my < mcus_down; ++my) {
        for (int mx = 0; mx < mcus_across; ++mx) {
            if (scan.restart_interval) {
                if (until_restart == 0) {
                    // The next segment must be there, behind the marker
                    // with the next number.
                    if (segment + 1 >= segments.starts.size() ||
                        segments.markers[segment] != static_cast<int>(segment % RESTART_NUMBERS))
                        return std::nullopt;
                    // Whole bytes left over before the marker: the interval
                    // was not what its data says, and the general decoder
                    // counts the picture as corrupt.
                    if (segment_end - bits.position() >= 8) return std::nullopt;
                    ++segment;
                    bits.seek(8 * segments.starts[segment]);
                    segment_end = segments.end_bit(segment);
                    std::fill(last_dc.begin(), last_dc.end(), 0);
                    until_restart = scan.restart_interval;
                }
                --until_restart;
            }
            for (const BlockPlace& place : layout->places) {
                int difference = 0;
                if (!place.dc->read_difference(bits, difference)) return std::nullopt;
                if (!place.ac->skip_block(bits)) return std::nullopt;
                int& dc = last_dc[place.component];
                // Wrapping as the general decoder's sum does on hostile data.
                dc =
                    static_cast<int>(static_cast<unsigned>(dc) + static_cast<unsigned>(difference));
                if (!place.luma) continue;
                const int x = mx * layout->width + place.across;
                const int y = my * layout->height + place.down;
                if (x < picture.width && y < picture.height)
                    picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                        pixel_of(dc, scan.luma_dc_quantizer);
            }
            // Bits beyond the segment: the data ended early, and the general
            // decoder would have filled in the rest its own way.
            if (bits.position() > segment_end) return std::nullopt;
        }
    }
    return picture;
}

}  // namespace arkistomo
