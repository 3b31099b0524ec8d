#include "tools/jpeg_huffman.h"

#include <algorithm>

namespace arkistomo {

namespace {

constexpr std::size_t MAX_SYMBOLS = 256;
constexpr int MAX_DC_VALUE_BITS = 15;

// The photos of one run rarely bring more than a few tables.
constexpr std::size_t CACHED_TABLES = 16;

// The symbols after the counted ones are not part of the table.
bool same_table(const JpegHuffmanTable& a, const JpegHuffmanTable& b) {
    if (a.counts != b.counts) return false;
    std::size_t used = 0;
    for (std::uint8_t count : a.counts) used += count;
    used = std::min({used, a.symbols.size(), b.symbols.size()});
    return std::equal(a.symbols.begin(), a.symbols.begin() + static_cast<long>(used),
                      b.symbols.begin());
}

template <typename Codes>
class CodesCache {
public:
    std::shared_ptr<const Codes> get(const JpegHuffmanTable& table) {
        for (const Entry& e : entries_)
            if (same_table(e.table, table)) return e.codes;
        auto built = std::make_shared<Codes>();
        Entry entry{table, built->build(table) ? std::move(built) : nullptr};
        if (entries_.size() < CACHED_TABLES)
            entries_.push_back(entry);
        else
            entries_[next_++ % CACHED_TABLES] = entry;
        return entry.codes;
    }

private:
    struct Entry {
        JpegHuffmanTable table;
        std::shared_ptr<const Codes> codes;  ///< none: not a valid table
    };
    std::vector<Entry> entries_;
    std::size_t next_ = 0;
};

// Every look-up index that starts with the code.
template <std::size_t N>
void fill_for_code(std::array<std::uint16_t, N>& lookup, int lookup_bits,
                   const HuffmanCodes::Code& code, std::uint16_t value) {
    const int free_bits = lookup_bits - code.length;
    std::fill_n(lookup.begin() + (code.bits << free_bits), 1u << free_bits, value);
}

}  // namespace

bool HuffmanCodes::build(const JpegHuffmanTable& table, bool for_dc) {
    std::size_t total = 0;
    for (int length = 1; length <= MAX_BITS; ++length) total += table.counts[length];
    if (total > MAX_SYMBOLS || total > table.symbols.size()) return false;
    codes_.clear();
    std::uint32_t code = 0;
    for (int length = 1; length <= MAX_BITS; ++length) {
        const int count = table.counts[length];
        max_code_[length] = count ? static_cast<int>(code) + count - 1 : -1;
        value_offset_[length] = static_cast<int>(codes_.size()) - static_cast<int>(code);
        for (int n = 0; n < count; ++n, ++code) {
            const std::uint8_t symbol = table.symbols[codes_.size()];
            if (for_dc && symbol > MAX_DC_VALUE_BITS) return false;
            codes_.push_back({code, length, symbol});
        }
        if (code >= (1u << length)) return false;
        code <<= 1;
    }
    return true;
}

int HuffmanCodes::decode(JpegBitReader& bits) const {
    const std::uint32_t next = bits.peek(MAX_BITS);
    for (int length = 1; length <= MAX_BITS; ++length) {
        const int code = static_cast<int>(next >> (MAX_BITS - length));
        if (code <= max_code_[length]) {
            bits.skip(length);
            return codes_[static_cast<std::size_t>(value_offset_[length] + code)].symbol;
        }
    }
    return -1;
}

bool DcCodes::build(const JpegHuffmanTable& table) {
    if (!codes_.build(table, true)) return false;
    lookup_.fill(0);
    for (const HuffmanCodes::Code& code : codes_.codes()) {
        if (code.length > LOOKUP_BITS) break;
        fill_for_code(lookup_, LOOKUP_BITS, code,
                      static_cast<std::uint16_t>(code.length | code.symbol << 5));
    }
    return true;
}

bool AcCodes::build(const JpegHuffmanTable& table) {
    if (!codes_.build(table, false)) return false;
    // First, what the code at the start of each index is: its length in the
    // low five bits, its value bits above them, its advance above those
    // (0: end of block), and a mark that there is a code at all.
    std::array<std::uint16_t, 1 << LOOKUP_BITS> single{};
    for (const HuffmanCodes::Code& code : codes_.codes()) {
        if (code.length > LOOKUP_BITS) break;
        const int run = code.symbol >> 4;
        const int size = code.symbol & 15;
        // A symbol without value bits is the end of block, or sixteen zeros.
        const int advance = size ? run + 1 : run == 15 ? 16 : 0;
        fill_for_code(single, LOOKUP_BITS, code,
                      static_cast<std::uint16_t>(code.length | size << 5 | advance << 9 | 1 << 14));
    }
    for (std::uint32_t bits = 0; bits < lookup_.size(); ++bits)
        lookup_[bits] = step_from(single, bits);
    return true;
}

// The codes found one after the other in `bits` while each lies whole in
// what is left, up to the end of block. A code that would take the others'
// advance to the last coefficient is left to the next look-up, so that an
// entry stays usable wherever the block is.
std::uint16_t AcCodes::step_from(const std::array<std::uint16_t, 1 << LOOKUP_BITS>& single,
                                 std::uint32_t bits) {
    constexpr std::uint32_t MASK = (1u << LOOKUP_BITS) - 1;
    int used = 0;
    int advance = 0;
    bool any = false;
    while (used < LOOKUP_BITS) {
        const std::uint16_t one = single[(bits << used) & MASK];
        const int length = one & 31;
        if (!one || length > LOOKUP_BITS - used) break;
        const int size = one >> 5 & 15;
        const int moves = one >> 9 & 31;
        if (any && moves && advance + moves >= COEFFICIENTS - 1) break;
        used += length + size;
        any = true;
        if (!moves) return entry(used, true, advance);
        advance += moves;
    }
    return any ? entry(used, false, advance) : 0;
}

std::shared_ptr<const DcCodes> dc_codes_for(const JpegHuffmanTable& table) {
    thread_local CodesCache<DcCodes> cache;
    return cache.get(table);
}

std::shared_ptr<const AcCodes> ac_codes_for(const JpegHuffmanTable& table) {
    thread_local CodesCache<AcCodes> cache;
    return cache.get(table);
}

}  // namespace arkistomo
