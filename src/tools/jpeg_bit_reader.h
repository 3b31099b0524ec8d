#pragma once
// The bits of a JPEG's entropy-coded data, once its stuffed zero bytes are
// out, most significant first, through a 64-bit window.
//
// The window is topped up without a branch: the eight bytes at the first
// byte not yet in it are shifted in behind the bits it holds, and the whole
// bytes that fit are counted as taken. The same bytes land in the same
// places each time, so ORing them in again is harmless. The data must be
// followed by at least eight readable bytes.

#include <QtEndian>
#include <cstddef>
#include <cstdint>

namespace arkistomo {

class JpegBitReader {
public:
    explicit JpegBitReader(const std::uint8_t* data) : data_(data), next_(data) { refill(); }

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
    /// At least 56 bits in the window.
    void refill() {
        window_ |= qFromBigEndian<quint64>(next_) >> count_;
        next_ += (63 - count_) >> 3;
        count_ |= 56;
    }
    /// The next `count` bits, 1 to 32, without passing them.
    std::uint32_t peek(int count) const {
        return static_cast<std::uint32_t>(window_ >> (64 - count));
    }
    /// The next `count` bits, 0 to 32, as a number; 0 for none.
    std::uint32_t peek_maybe_none(int count) const {
        return static_cast<std::uint32_t>((window_ >> 1) >> (63 - count));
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

}  // namespace arkistomo
