#pragma once
// A JPEG's Huffman tables, built for passing over its coefficients fast.
//
// Reading the 1/8 luma of a JPEG needs the DC value of every luma block,
// but every code of every block must still be read to know where the next
// block starts. A DC look-up finds a code and its value bits; an AC
// look-up passes as many whole codes as lie in its bits, with their value
// bits unread, up to the end of the block. Longer codes, and the codes that
// may reach the block's last coefficient, go the bit-by-bit way of the
// standard, so that every block ends exactly where the general decoder
// ends it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/jpeg_bit_reader.h"

namespace arkistomo {

/// A Huffman table as a JPEG stores it: how many codes there are of each
/// length from 1 to 16 bits (`counts[0]` unused), and their symbols in code
/// order.
struct JpegHuffmanTable {
    std::array<std::uint8_t, 17> counts{};
    std::vector<std::uint8_t> symbols;
};

/// The codes of a table, checked as the general decoder checks them: at
/// most 256, no length with more codes than it can hold, no code of all
/// ones, and DC symbols of at most 15 value bits.
class HuffmanCodes {
public:
    struct Code {
        std::uint32_t bits;
        int length;
        std::uint8_t symbol;
    };

    bool build(const JpegHuffmanTable& table, bool for_dc);
    const std::vector<Code>& codes() const { return codes_; }  ///< shortest first
    /// The symbol of the next code, passing the code; -1 when the bits
    /// start no code of the table.
    int decode(JpegBitReader& bits) const;

private:
    static constexpr int MAX_BITS = 16;
    std::vector<Code> codes_;
    std::array<int, MAX_BITS + 1> max_code_{};
    std::array<int, MAX_BITS + 1> value_offset_{};
};

/// The value of `size` raw bits, the first of which is the sign: 0 starts
/// the negative half. No bits are 0.
inline int extend_jpeg_value(std::uint32_t bits, int size) {
    const int value = static_cast<int>(bits);
    return value < ((1 << size) >> 1) ? value - (1 << size) + 1 : value;
}

class DcCodes {
public:
    static constexpr int LOOKUP_BITS = 11;

    bool build(const JpegHuffmanTable& table);

    /// The DC difference of the next block; false on bits that are no code.
    bool read_difference(JpegBitReader& bits, int& difference) const {
        bits.refill();
        int size = 0;
        if (const std::uint16_t entry = lookup_[bits.peek(LOOKUP_BITS)]) {
            bits.skip(entry & 31);
            size = entry >> 5;
        } else {
            size = codes_.decode(bits);
            if (size < 0) return false;
        }
        difference = extend_jpeg_value(bits.peek_maybe_none(size), size);
        bits.skip(size);
        return true;
    }

private:
    HuffmanCodes codes_;
    // The code's length in the low five bits, the value bits after it above
    // them; 0 for a longer code.
    std::array<std::uint16_t, 1 << LOOKUP_BITS> lookup_{};
};

class AcCodes {
public:
    // Two look-ups pass at most 2 × (12 + 15) bits, less than one refill
    // gives. On photo-like 3-megapixel JPEGs 11, 12 and 13 bits measured
    // within a few per cent of each other; 12 keeps the table at 8 KB.
    static constexpr int LOOKUP_BITS = 12;
    static constexpr int COEFFICIENTS = 64;
    static_assert(2 * (LOOKUP_BITS + 15) <= 56, "two look-ups must fit in one refill");

    bool build(const JpegHuffmanTable& table);

    /// Passes the AC coefficients of a block; false on bits that are no
    /// code. A run that goes past the last coefficient ends the block, as in
    /// the general decoder.
    bool skip_block(JpegBitReader& bits) const {
        int k = 1;
        while (k < COEFFICIENTS) {
            bits.refill();
            Progress progress = step(bits, k);
            if (progress == Progress::going_on && k < COEFFICIENTS) progress = step(bits, k);
            if (progress == Progress::going_on) continue;
            if (progress == Progress::ended) return true;
            bits.refill();
            progress = one_code(bits, k);
            if (progress == Progress::ended) return true;
            if (progress == Progress::broken) return false;
        }
        return true;
    }

private:
    enum class Progress { going_on, ended, needs_one_by_one, broken };

    // An entry: the bits to pass in the low five bits, whether the last
    // code ends the block, and how far the others move the coefficient
    // index; 0 when the first code is longer than the look-up.
    static constexpr std::uint16_t entry(int bits, bool ends, int advance) {
        return static_cast<std::uint16_t>(bits | ends << 5 | advance << 6);
    }
    static std::uint16_t step_from(const std::array<std::uint16_t, 1 << LOOKUP_BITS>& single,
                                   std::uint32_t bits);

    Progress step(JpegBitReader& bits, int& k) const {
        const std::uint16_t e = lookup_[bits.peek(LOOKUP_BITS)];
        // Codes that may run to the last coefficient are taken one by one.
        if (!e || k + (e >> 6) >= COEFFICIENTS) return Progress::needs_one_by_one;
        bits.skip(e & 31);
        if (e & 32) return Progress::ended;
        k += e >> 6;
        return Progress::going_on;
    }

    Progress one_code(JpegBitReader& bits, int& k) const {
        const int symbol = codes_.decode(bits);
        if (symbol < 0) return Progress::broken;
        const int run = symbol >> 4;
        const int size = symbol & 15;
        bits.skip(size);
        if (size)
            k += run + 1;
        else if (run == 15)
            k += 16;
        else
            return Progress::ended;
        return Progress::going_on;
    }

    HuffmanCodes codes_;
    std::array<std::uint16_t, 1 << LOOKUP_BITS> lookup_{};
};

/// The built codes of a table, from a cache of the calling thread: the
/// photos of one camera, or of one program, share their tables, and
/// building the AC look-up costs about a tenth of reading a photo. Nothing
/// when the table is not a valid one.
std::shared_ptr<const DcCodes> dc_codes_for(const JpegHuffmanTable& table);
std::shared_ptr<const AcCodes> ac_codes_for(const JpegHuffmanTable& table);

}  // namespace arkistomo
