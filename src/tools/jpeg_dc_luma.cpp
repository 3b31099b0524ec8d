#include "tools/jpeg_dc_luma.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <memory>

namespace arkistomo {

namespace {

constexpr int MAX_CODE_BITS = 16;
// A code no longer than this is found in one look-up, together with the
// codes after it that also lie whole in these bits; in photos nearly all
// codes are this short. Measured on photo-like 3-megapixel JPEGs, 12 bits
// beat 10, 11, 13 and 14 (larger tables leave the processor's first cache).
constexpr int FAST_BITS = 12;
constexpr int BLOCK_SIDE = 8;
constexpr int COEFFICIENTS = 64;
constexpr int MAX_BLOCKS_IN_MCU = 10;  // the standard's limit, and the general decoder's
constexpr int RESTART_NUMBERS = 8;
// Zeros after the data: room for the reader's eight-byte loads, and for a
// whole MCU of codes read on into nothing (at most 10 blocks of 64 codes of
// 31 bits) before the check after the MCU notices.
constexpr std::size_t PADDING = 4096;

int ceil_div(int value, int divisor) { return (value + divisor - 1) / divisor; }

// The value of `size` raw bits, the first of which is the sign: 0 starts
// the negative half.
int extend(std::uint32_t bits, int size) {
    const int value = static_cast<int>(bits);
    return value < (1 << (size - 1)) ? value - (1 << size) + 1 : value;
}

// Bits of the de-stuffed data, most significant first, through a 64-bit
// window. The window is topped up after every look-up without a branch:
// the eight bytes at the first byte not yet in it are shifted in behind the
// bits it holds, and the whole bytes that fit are counted as taken. The
// same bytes land in the same places each time, so ORing them in again is
// harmless.
class BitReader {
public:
    explicit BitReader(const std::uint8_t* data) : data_(data), next_(data) { refill(); }

    void seek(std::size_t bit) {
        next_ = data_ + bit / 8;
        window_ = 0;
        count_ = 0;
        refill();
        skip(static_cast<int>(bit % 8));
    }
    std::size_t position() const {
        return 8 * static_cast<std::size_t>(next_ - data_) - static_cast<std::size_t>(count_);
    }
    /// At least 56 bits in the window: enough for any code and its value.
    void refill() {
        window_ |= qFromBigEndian<quint64>(next_) >> count_;
        next_ += (63 - count_) >> 3;
        count_ |= 56;
    }
    std::uint32_t peek(int count) const {
        return static_cast<std::uint32_t>(window_ >> (64 - count));
    }
    void skip(int count) {
        window_ <<= count;
        count_ -= count;
    }

private:
    const std::uint8_t* data_;
    const std::uint8_t* next_;  ///< the first byte not yet in the window
    std::uint64_t window_ = 0;
    int count_ = 0;  ///< bits of the window that are data
};

// What one look-up in an AC table gives: the coefficients whose codes lie
// whole in the next FAST_BITS bits, one after the other, up to the end of
// the block. Their value bits are passed unread, so they may reach beyond.
struct AcStep {
    static constexpr std::uint32_t entry(int first_bits, int first_advance, int all_bits,
                                         int advance_before_last, int all_advance,
                                         bool ends_block) {
        return static_cast<std::uint32_t>(first_bits) |
               static_cast<std::uint32_t>(first_advance) << 5 |
               static_cast<std::uint32_t>(all_bits) << 10 |
               static_cast<std::uint32_t>(advance_before_last) << 15 |
               static_cast<std::uint32_t>(all_advance) << 21 |
               static_cast<std::uint32_t>(ends_block) << 28;
    }
    // The first coefficient alone; its advance 0 means the end of block.
    static int first_bits(std::uint32_t e) { return static_cast<int>(e & 31); }
    static int first_advance(std::uint32_t e) { return static_cast<int>(e >> 5 & 31); }
    // All of them: taken only when the index before the last one is still
    // inside the block, as a decoder taking them one by one would.
    static int all_bits(std::uint32_t e) { return static_cast<int>(e >> 10 & 31); }
    static int advance_before_last(std::uint32_t e) { return static_cast<int>(e >> 15 & 63); }
    static int all_advance(std::uint32_t e) { return static_cast<int>(e >> 21 & 127); }
    static bool ends_block(std::uint32_t e) { return (e >> 28) & 1; }
};

// One code found by its first FAST_BITS bits: its length, the value bits
// after it, and for AC how far the coefficient index moves (0: end of block).
struct ShortCode {
    int length = 0;  ///< 0: the code is longer than FAST_BITS
    int size = 0;
    int advance = 0;
};

// One Huffman table, ready for decoding. A DC look-up by the next
// FAST_BITS bits gives the code's length in its low five bits and the
// number of value bits after the code above them; an AC look-up gives an
// AcStep. Zero sends the decoder to the bit-by-bit way.
class HuffmanDecoder {
public:
    bool build(const JpegHuffmanTable& table, bool for_dc) {
        // The code of each symbol, shortest first, checked as the general
        // decoder checks it: at most 256 symbols, no length with more codes
        // than it can hold, and no code of all ones.
        std::vector<std::uint8_t> lengths;
        for (int length = 1; length <= MAX_CODE_BITS; ++length)
            lengths.insert(lengths.end(), table.counts[length], static_cast<std::uint8_t>(length));
        if (lengths.size() > 256 || lengths.size() > table.symbols.size()) return false;
        symbols_.assign(table.symbols.begin(),
                        table.symbols.begin() + static_cast<long>(lengths.size()));
        if (for_dc && std::any_of(symbols_.begin(), symbols_.end(), [](int s) { return s > 15; }))
            return false;
        std::vector<std::uint32_t> codes(lengths.size());
        std::uint32_t code = 0;
        std::size_t index = 0;
        for (int length = 1; length <= MAX_CODE_BITS; ++length) {
            max_code_[length] = -1;
            if (table.counts[length])
                value_offset_[length] = static_cast<int>(index) - static_cast<int>(code);
            for (int n = 0; n < table.counts[length]; ++n) codes[index++] = code++;
            if (table.counts[length]) max_code_[length] = static_cast<int>(code) - 1;
            if (code >= (1u << length)) return false;
            code <<= 1;
        }
        std::array<ShortCode, 1 << FAST_BITS> short_codes{};
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const int length = lengths[i];
            if (length > FAST_BITS) break;
            const int run = symbols_[i] >> 4;
            const int size = symbols_[i] & 15;
            // An AC symbol without value bits is the end of block, or a run
            // of sixteen zeros.
            const int advance = size ? run + 1 : run == 15 ? 16 : 0;
            const ShortCode found{length, for_dc ? symbols_[i] : size, advance};
            std::fill_n(short_codes.begin() + (codes[i] << (FAST_BITS - length)),
                        1u << (FAST_BITS - length), found);
        }
        for (std::uint32_t bits = 0; bits < fast_.size(); ++bits) {
            const ShortCode& one = short_codes[bits];
            if (for_dc)
                fast_[bits] =
                    one.length ? static_cast<std::uint32_t>(one.length | one.size << 5) : 0;
            else
                fast_[bits] = ac_step(short_codes, bits);
        }
        return true;
    }

    std::uint32_t fast(const BitReader& bits) const { return fast_[bits.peek(FAST_BITS)]; }

    /// The symbol of the next code, passing the code; -1 when the bits
    /// start no code of the table.
    int decode(BitReader& bits) const {
        const std::uint32_t next = bits.peek(MAX_CODE_BITS);
        for (int length = 1; length <= MAX_CODE_BITS; ++length) {
            const int code = static_cast<int>(next >> (MAX_CODE_BITS - length));
            if (code <= max_code_[length]) {
                bits.skip(length);
                return symbols_[static_cast<std::size_t>(value_offset_[length] + code)];
            }
        }
        return -1;
    }

private:
    static constexpr std::uint32_t MASK = (1u << FAST_BITS) - 1;

    // The coefficients found one after the other in `bits`, while each code
    // lies whole in what is left, up to the end of block or until the index
    // must have passed the last coefficient.
    static std::uint32_t ac_step(const std::array<ShortCode, 1 << FAST_BITS>& short_codes,
                                 std::uint32_t bits) {
        int used = 0;
        int advance = 0;
        int before_last = 0;
        const ShortCode& first = short_codes[bits];
        bool ends = false;
        while (used < FAST_BITS) {
            const ShortCode& one = short_codes[(bits << used) & MASK];
            if (!one.length || one.length > FAST_BITS - used) break;
            before_last = advance;
            used += one.length + one.size;
            if (!one.advance) {
                ends = true;
                break;
            }
            advance += one.advance;
            if (advance >= COEFFICIENTS - 1) break;
        }
        if (!first.length) return 0;
        return AcStep::entry(first.length + first.size, first.advance, used, before_last, advance,
                             ends);
    }

    std::array<std::uint32_t, 1 << FAST_BITS> fast_{};
    std::array<int, MAX_CODE_BITS + 1> max_code_{};
    std::array<int, MAX_CODE_BITS + 1> value_offset_{};
    std::vector<std::uint8_t> symbols_;
};

// Built tables, kept by each thread: the photos of one camera, or of one
// program, share their Huffman tables, and building the AC look-ups of a
// table costs about a tenth of reading a photo.
class DecoderCache {
public:
    /// The decoder of the table; nothing when the table is not a valid one.
    std::shared_ptr<const HuffmanDecoder> decoder(const JpegHuffmanTable& table, bool for_dc) {
        for (const Entry& e : entries_)
            if (e.for_dc == for_dc && same(e.table, table)) return e.decoder;
        auto built = std::make_shared<HuffmanDecoder>();
        Entry entry{table, for_dc, built->build(table, for_dc) ? std::move(built) : nullptr};
        if (entries_.size() < CAPACITY)
            entries_.push_back(entry);
        else
            entries_[next_++ % CAPACITY] = entry;
        return entry.decoder;
    }

private:
    struct Entry {
        JpegHuffmanTable table;
        bool for_dc;
        std::shared_ptr<const HuffmanDecoder> decoder;  ///< none: not a valid table
    };
    static constexpr std::size_t CAPACITY = 16;

    // The symbols after the counted ones are not part of the table.
    static bool same(const JpegHuffmanTable& a, const JpegHuffmanTable& b) {
        if (a.counts != b.counts) return false;
        std::size_t used = 0;
        for (std::uint8_t count : a.counts) used += count;
        used = std::min({used, a.symbols.size(), b.symbols.size()});
        return std::equal(a.symbols.begin(), a.symbols.begin() + static_cast<long>(used),
                          b.symbols.begin());
    }

    std::vector<Entry> entries_;
    std::size_t next_ = 0;
};

// The DC difference of the next block; false on bits that are no code.
bool read_dc(BitReader& bits, const HuffmanDecoder& table, int& difference) {
    bits.refill();
    int size = 0;
    if (const std::uint32_t entry = table.fast(bits)) {
        bits.skip(static_cast<int>(entry & 31));
        size = static_cast<int>(entry >> 5);
    } else {
        size = table.decode(bits);
        if (size < 0) return false;
    }
    difference = 0;
    if (size) {
        difference = extend(bits.peek(size), size);
        bits.skip(size);
    }
    return true;
}

// Passes the AC coefficients of a block without their values. A run that
// goes past the last coefficient ends the block, as in the general decoder.
bool skip_ac(BitReader& bits, const HuffmanDecoder& table) {
    for (int k = 1; k < COEFFICIENTS;) {
        bits.refill();
        if (const std::uint32_t step = table.fast(bits)) {
            if (k + AcStep::advance_before_last(step) < COEFFICIENTS) {
                bits.skip(AcStep::all_bits(step));
                if (AcStep::ends_block(step)) return true;
                k += AcStep::all_advance(step);
            } else {
                bits.skip(AcStep::first_bits(step));
                const int advance = AcStep::first_advance(step);
                if (!advance) return true;
                k += advance;
            }
            continue;
        }
        const int symbol = table.decode(bits);
        if (symbol < 0) return false;
        const int run = symbol >> 4;
        const int size = symbol & 15;
        bits.skip(size);
        if (size)
            k += run + 1;
        else if (run == 15)
            k += 16;
        else
            return true;
    }
    return true;
}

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

// Where each block of an MCU belongs: its component, and its place among
// that component's blocks of the MCU.
struct BlockPlace {
    std::size_t component;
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

}  // namespace

std::optional<GreyImage> luma_from_dc(const JpegBaselineScan& scan) {
    if (!supported(scan)) return std::nullopt;

    thread_local DecoderCache decoders;
    std::vector<std::shared_ptr<const HuffmanDecoder>> dc_of;
    std::vector<std::shared_ptr<const HuffmanDecoder>> ac_of;
    for (const JpegScanComponent& c : scan.components) {
        dc_of.push_back(decoders.decoder(*c.dc_table, true));
        ac_of.push_back(decoders.decoder(*c.ac_table, false));
        if (!dc_of.back() || !ac_of.back()) return std::nullopt;
    }

    // A single component is coded block by block; several are interleaved
    // in MCUs of each one's sampling factors, padded at the right and
    // bottom edges.
    const bool interleaved = scan.components.size() > 1;
    int max_h = 1;
    int max_v = 1;
    std::vector<BlockPlace> places;
    for (std::size_t ci = 0; ci < scan.components.size(); ++ci) {
        const JpegScanComponent& c = scan.components[ci];
        max_h = std::max(max_h, c.horizontal);
        max_v = std::max(max_v, c.vertical);
        const int across = interleaved ? c.horizontal : 1;
        const int down = interleaved ? c.vertical : 1;
        for (int by = 0; by < down; ++by)
            for (int bx = 0; bx < across; ++bx) places.push_back({ci, bx, by});
    }
    const int mcu_width = interleaved ? max_h : 1;
    const int mcu_height = interleaved ? max_v : 1;
    const int mcus_across = ceil_div(scan.width, BLOCK_SIDE * mcu_width);
    const int mcus_down = ceil_div(scan.height, BLOCK_SIDE * mcu_height);

    GreyImage picture;
    picture.width = ceil_div(scan.width, BLOCK_SIDE);
    picture.height = ceil_div(scan.height, BLOCK_SIDE);
    picture.span_width = scan.width / static_cast<double>(BLOCK_SIDE);
    picture.span_height = scan.height / static_cast<double>(BLOCK_SIDE);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);

    const Segments segments = destuff(scan.data, scan.size);
    BitReader bits(segments.bytes.get());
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
                    ++segment;
                    bits.seek(8 * segments.starts[segment]);
                    segment_end = segments.end_bit(segment);
                    std::fill(last_dc.begin(), last_dc.end(), 0);
                    until_restart = scan.restart_interval;
                }
                --until_restart;
            }
            for (const BlockPlace& place : places) {
                int difference = 0;
                if (!read_dc(bits, *dc_of[place.component], difference)) return std::nullopt;
                if (!skip_ac(bits, *ac_of[place.component])) return std::nullopt;
                int& dc = last_dc[place.component];
                // Wrapping as the general decoder's sum does on hostile data.
                dc =
                    static_cast<int>(static_cast<unsigned>(dc) + static_cast<unsigned>(difference));
                if (!scan.components[place.component].is_luma) continue;
                const int x = mx * mcu_width + place.across;
                const int y = my * mcu_height + place.down;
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
