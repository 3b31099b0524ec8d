#pragma once
// The eighth-size brightness of a baseline JPEG, read straight from the
// DC coefficients of its luma blocks.
//
// At 1/8 each 8 × 8 block of a JPEG becomes one pixel, the block's mean,
// which is its DC coefficient scaled. A general decoder still decodes every
// AC coefficient of every block, luma and colour, and throws them away;
// this reader only steps over them, several codes a look-up, and keeps the
// luma DC values.
// The pixels are the ones the general decoder gives at 1/8, bit for bit:
// the same dequantisation, rounding and clamping.
//
// It covers what cameras and phones write (one interleaved scan of Huffman
// codes, 8-bit samples, luma with or without two colour channels, restart
// markers or not) and declines everything else, and every stream it cannot
// follow to the end of its last block exactly, so that the caller can hand
// the file to the general decoder, which has its own ways with damage.
//
// Stateless; any thread may call it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/grey_image.h"
#include "tools/jpeg_huffman.h"

namespace arkistomo {

/// One component of the scan, in the scan's order.
struct JpegScanComponent {
    int horizontal = 1;  ///< sampling factors, 1 to 4
    int vertical = 1;
    const JpegHuffmanTable* dc_table = nullptr;
    const JpegHuffmanTable* ac_table = nullptr;
    bool is_luma = false;  ///< the frame's first component
};

/// What a JPEG's headers say about its single scan, and the bytes that
/// follow the scan header up to the end of the file.
struct JpegBaselineScan {
    int width = 0;
    int height = 0;
    std::vector<JpegScanComponent> components;  ///< all of the frame's, interleaved
    int luma_dc_quantizer = 0;                  ///< the first value of luma's table
    unsigned restart_interval = 0;              ///< in MCUs; 0: no restart markers
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

/// The luma of the scan at 1/8 (each side divided by 8, rounded up), as
/// stored; nothing when the scan is outside what this reader covers or its
/// data is not exactly what the headers announce.
std::optional<GreyImage> luma_from_dc(const JpegBaselineScan& scan);

}  // namespace arkistomo
