#pragma once
// The brightness of a JPEG straight from its decoder, at reduced size.
//
// A JPEG stores brightness (luma) apart from colour, weighted exactly as
// the BT.601 grey of the average hash, and its decoder can shrink by
// eighths while decoding, taking little more than the mean of each 8 × 8
// block at 1/8. Asking it for the luma alone at the smallest useful scale
// leaves out the colour channels, their upsampling and the colour
// conversion: what remains is mostly reading the compressed data, which no
// scale avoids.
//
// Stateless; any thread may call it.

#include <QByteArray>
#include <atomic>
#include <optional>

#include "tools/grey_image.h"

namespace arkistomo {

/// Which decoder gives the luma. At 1/8 the picture is read from the DC
/// coefficients when the file is a plain baseline JPEG, and by the JPEG
/// library otherwise; both give the same pixels. The other two choices are
/// for tests and measurements.
enum class JpegLumaDecoder {
    fastest,
    library,  ///< always the library
    dc_only,  ///< the DC reader or nothing
};

/// The largest picture decoded: no camera reaches either limit, and a
/// header that claims more is damaged or made to harm.
inline constexpr int JPEG_MAX_SIDE = 30000;
inline constexpr unsigned long long JPEG_MAX_PIXELS = 400'000'000ULL;

/// The luma of the JPEG held in `jpeg`, as stored (the EXIF orientation is
/// not applied), decoded at the smallest scale of eighths (1/8, 2/8 … 8/8)
/// that keeps both sides at least `min_side` pixels long, or whole when the
/// picture is smaller than that. Nothing when the data is no JPEG the
/// decoder can read, its colours have no luma (CMYK), its size is beyond
/// the limits above or its decoding would need more than 512 MB, when the
/// picture's data is cut short or corrupt (where a viewer would fill the
/// rest with grey), and when `cancel` is set while it is decoded. What
/// follows a complete picture is not looked at.
std::optional<GreyImage> decode_jpeg_luma(const QByteArray& jpeg, int min_side,
                                          JpegLumaDecoder decoder = JpegLumaDecoder::fastest,
                                          const std::atomic<bool>* cancel = nullptr);

}  // namespace arkistomo
