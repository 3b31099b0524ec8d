/*
 * Builds test JPEGs in memory with the JPEG library's compressor. Both writers hand compress() two
 * callbacks. The set-up callback runs after the library's defaults, so it can override them. The
 * row callback returns one scanline per call until next_scanline reaches the height. write_jpeg
 * turns the picture into packed three-byte RGB and maps each JpegEncoding field onto the
 * compressor, while write_cmyk_jpeg fills a reused four-byte row from its predicate.
 */
#include "tools/jpeg_writer.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace arkistomo::test {

namespace {

// Compresses `height` rows of `components` samples each, as the set-up
// function arranges the compressor; each row comes from `row_of`.
QByteArray compress(int width, int height, int components, J_COLOR_SPACE in_space,
                    const std::function<void(jpeg_compress_struct&)>& set_up,
                    const std::function<const unsigned char*(int y)>& row_of) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.output_message = [](j_common_ptr) {};  // the warning on non-baseline quantisers
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output with malloc and fills in out and size as compression
    // finishes, hence the copy into a QByteArray and the std::free at the end.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    // The component count and colour space must be set before jpeg_set_defaults, which chooses its
    // defaults from them.
    info.input_components = components;
    info.in_color_space = in_space;
    jpeg_set_defaults(&info);
    set_up(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // JSAMPROW is non-const in the library's interface, so the const row pointer is cast to
        // fit it.
        JSAMPROW line = const_cast<JSAMPROW>(row_of(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return bytes;
}

}  // namespace

QByteArray write_jpeg(const QImage& picture, const JpegEncoding& e) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    auto set_up = [&e](jpeg_compress_struct& info) {
        // jpeg_set_colorspace rewrites the component table, so the sampling factors are set after
        // it. num_components then follows the chosen space, e.g. 3 for YCbCr, which gives
        // components 1 and 2 the chroma factors.
        jpeg_set_colorspace(&info, e.space);
        jpeg_set_quality(&info, e.quality, e.baseline);
        info.comp_info[0].h_samp_factor = e.luma_h;
        info.comp_info[0].v_samp_factor = e.luma_v;
        for (int c = 1; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = e.chroma_h;
            info.comp_info[c].v_samp_factor = e.chroma_v;
        }
        info.restart_interval = e.restart_mcus;
        info.optimize_coding = e.optimized_tables;
        info.arith_code = e.arithmetic;
        if (e.progressive) jpeg_simple_progression(&info);
    };
    return compress(rgb.width(), rgb.height(), 3, JCS_RGB, set_up,
                    [&rgb](int y) { return rgb.constScanLine(y); });
}

QByteArray write_cmyk_jpeg(int width, int height, bool (*white)(int x, int y)) {
    // One buffer serves every row, because jpeg_write_scanlines has consumed the returned row
    // before the next call overwrites it.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    auto set_up = [](jpeg_compress_struct& info) { jpeg_set_quality(&info, 95, TRUE); };
    return compress(width, height, 4, JCS_CMYK, set_up, [&](int y) {
        for (int x = 0; x < width; ++x) {
            // In inverted CMYK 255 means no ink, so the first three channels stay blank and the
            // fourth byte alone decides: 255 white, 0 black.
            std::fill_n(row.begin() + 4 * x, 3, 255);
            row[4 * x + 3] = white(x, y) ? 255 : 0;
        }
        return static_cast<const unsigned char*>(row.data());
    });
}

}  // namespace arkistomo::test
