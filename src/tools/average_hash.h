#pragma once
// The 64-bit average hash of an image: a fingerprint that stays the same or
// nearly the same when a photo is re-saved, resized or stored turned with
// an orientation tag, so that near-identical photos can be found by the
// number of bits in which their hashes differ.

#include <QImage>
#include <QString>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <optional>

#include "tools/grey_image.h"

namespace arkistomo {

/// The hash of the image file in its viewing orientation, or nothing when
/// the file cannot be opened or decoded, when its data is cut short or
/// corrupt (a decoder would fill the rest with grey), when its size is
/// beyond what any camera writes, and when `cancel` is set while it is
/// decoded. Never throws; safe on any thread.
std::optional<std::uint64_t> average_hash(const QString& path,
                                          const std::atomic<bool>* cancel = nullptr);

/// The hash of a grey picture, already upright: a three-lobe Lanczos
/// resize to 8 × 8, then one bit per value in row order, 1 where the value
/// is at least the average. The top-left value is bit 63. Nothing for an
/// empty picture.
std::optional<std::uint64_t> average_hash_of_grey(const GreyImage& grey);

/// The 64 grey values the hash of a grey picture is taken from, top row
/// first.
std::array<std::uint8_t, 64> grey_8x8(const GreyImage& grey);

/// The hash of decoded pixels, already upright: their 8-bit BT.601 grey
/// (grey_of) hashed as above. Nothing for a null image. Inline, as
/// grey_of(QImage) is.
inline std::optional<std::uint64_t> average_hash_of_image(const QImage& image) {
    return average_hash_of_grey(grey_of(image));
}

/// The 64 grey values the hash of decoded pixels is taken from.
inline std::array<std::uint8_t, 64> grey_8x8(const QImage& image) { return grey_8x8(grey_of(image)); }

/// The number of bit positions in which the two hashes differ.
inline int hamming_distance(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

}  // namespace arkistomo
