#pragma once
// JPEGs written through the JPEG library itself, for the layouts that
// Qt's writer cannot make: other sampling factors, restart markers,
// progressive or arithmetic coding, RGB or CMYK colours.

#include <QByteArray>
#include <QImage>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
// clang-format on

namespace arkistomo::test {

struct JpegEncoding {
    J_COLOR_SPACE space = JCS_YCbCr;
    int luma_h = 2, luma_v = 2;  ///< the first component's sampling factors
    int chroma_h = 1, chroma_v = 1;
    unsigned restart_mcus = 0;
    int quality = 90;
    bool baseline = true;  ///< quantisers of at most 8 bits
    bool optimized_tables = false;
    bool progressive = false;
    bool arithmetic = false;
};

/// The picture as a JPEG written as `encoding` says.
QByteArray write_jpeg(const QImage& picture, const JpegEncoding& encoding);

/// A four-channel JPEG as Adobe programs write it (inverted CMYK): white
/// where the predicate holds, else black.
QByteArray write_cmyk_jpeg(int width, int height, bool (*white)(int x, int y));

}  // namespace arkistomo::test
