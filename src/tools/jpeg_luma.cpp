#include "tools/jpeg_luma.h"

#include <array>
#include <csetjmp>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "tools/jpeg_dc_luma.h"

namespace arkistomo {

namespace {

constexpr unsigned EIGHTHS = 8;

// Sizes that no camera writes: a header claiming more is damaged or made to
// harm. Decoding it would cost seconds and gigabytes for nothing.
constexpr JDIMENSION MAX_SIDE = JPEG_MAX_SIDE;
constexpr unsigned long long MAX_PIXELS = JPEG_MAX_PIXELS;
// A progressive file keeps all its coefficients in memory: about 300 MB
// for a 100-megapixel photo. The library refuses what would need more.
constexpr long MAX_MEMORY = 512L * 1024 * 1024;

// libjpeg reports a fatal error by calling error_exit, which must not
// return; jumping back to the decoding function is its documented way out.
// The progress monitor jumps the same way when the search is cancelled.
struct ErrorJump {
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    const std::atomic<bool>* cancel = nullptr;
    bool reading_picture = false;  ///< between the start of decoding and the last row
    bool damaged = false;          ///< the picture's data was cut or corrupt
    bool complete = false;         ///< every row of the picture was read
};

ErrorJump& errors_of(j_common_ptr info) { return *reinterpret_cast<ErrorJump*>(info->err); }

[[noreturn]] void jump_back(j_common_ptr info) { std::longjmp(errors_of(info).jump, 1); }

// The warnings that mean the picture's data is not all there: the library
// fills what it could not read with grey, which would hash as a picture of
// its own.
bool means_damage(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_BOGUS_PROGRESSION:
            return true;
        default:
            return false;
    }
}

// Nothing goes to standard error. A damage warning while the picture is
// read marks it damaged and ends the decoding there: the rest would be
// filled for nothing, which takes seconds on a header that claims a huge
// picture over a few bytes. What follows the last row (junk after a
// complete picture) does not count, so that the DC reader, which stops at
// the last block, and the library give the same answer.
void note_message(j_common_ptr info, int level) {
    ErrorJump& errors = errors_of(info);
    if (level >= 0 || !errors.reading_picture || !means_damage(info->err->msg_code)) return;
    errors.damaged = true;
    jump_back(info);
}

void watch_cancel(j_common_ptr info) {
    const std::atomic<bool>* cancel = errors_of(info).cancel;
    if (cancel && cancel->load()) jump_back(info);
}

bool within_limits(const jpeg_decompress_struct& info) {
    return info.image_width <= MAX_SIDE && info.image_height <= MAX_SIDE &&
           static_cast<unsigned long long>(info.image_width) * info.image_height <= MAX_PIXELS;
}

bool has_luma(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
}

// The fewest eighths at which both sides stay at least min_side long; the
// decoder rounds scaled sides up.
unsigned eighths_for(JDIMENSION width, JDIMENSION height, int min_side) {
    const JDIMENSION shorter = width < height ? width : height;
    for (unsigned eighths = 1; eighths < EIGHTHS; ++eighths)
        if ((static_cast<unsigned long long>(shorter) * eighths + EIGHTHS - 1) / EIGHTHS >=
            static_cast<unsigned long long>(min_side))
            return eighths;
    return EIGHTHS;
}

JpegHuffmanTable copy_of(const JHUFF_TBL& table) {
    JpegHuffmanTable copy;
    std::copy(std::begin(table.bits), std::end(table.bits), copy.counts.begin());
    copy.symbols.assign(std::begin(table.huffval), std::end(table.huffval));
    return copy;
}

// The 1/8 luma read from the DC coefficients, for the scans that reader
// covers; the headers as the library has read them, up to the start of the
// scan's data. Calls nothing in the library, so no error can jump out of it.
bool luma_from_dc_of(const jpeg_decompress_struct& info, GreyImage& picture) {
    if (info.progressive_mode || info.arith_code || info.data_precision != 8) return false;
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1;
    const bool ycc = info.jpeg_color_space == JCS_YCbCr && info.num_components == 3;
    if ((!grey && !ycc) || info.comps_in_scan != info.num_components) return false;
    const JQUANT_TBL* quantizers =
        info.comp_info[0].quant_tbl_no >= 0 && info.comp_info[0].quant_tbl_no < NUM_QUANT_TBLS
            ? info.quant_tbl_ptrs[info.comp_info[0].quant_tbl_no]
            : nullptr;
    if (!quantizers) return false;

    std::array<JpegHuffmanTable, NUM_HUFF_TBLS> dc_tables;
    std::array<JpegHuffmanTable, NUM_HUFF_TBLS> ac_tables;
    JpegBaselineScan scan;
    for (int i = 0; i < info.comps_in_scan; ++i) {
        const jpeg_component_info& c = *info.cur_comp_info[i];
        if (c.dc_tbl_no < 0 || c.dc_tbl_no >= NUM_HUFF_TBLS || c.ac_tbl_no < 0 ||
            c.ac_tbl_no >= NUM_HUFF_TBLS)
            return false;
        const JHUFF_TBL* dc = info.dc_huff_tbl_ptrs[c.dc_tbl_no];
        const JHUFF_TBL* ac = info.ac_huff_tbl_ptrs[c.ac_tbl_no];
        if (!dc || !ac) return false;
        dc_tables[c.dc_tbl_no] = copy_of(*dc);
        ac_tables[c.ac_tbl_no] = copy_of(*ac);
        scan.components.push_back({c.h_samp_factor, c.v_samp_factor, &dc_tables[c.dc_tbl_no],
                                   &ac_tables[c.ac_tbl_no], &c == &info.comp_info[0]});
    }
    scan.width = static_cast<int>(info.image_width);
    scan.height = static_cast<int>(info.image_height);
    scan.luma_dc_quantizer = quantizers->quantval[0];
    scan.restart_interval = info.restart_interval;
    scan.data = info.src->next_input_byte;
    scan.size = info.src->bytes_in_buffer;
    std::optional<GreyImage> luma = luma_from_dc(scan);
    if (!luma) return false;
    picture = std::move(*luma);
    return true;
}

// Every call into libjpeg that can fail lies between setjmp and the end of
// this function, and no object here has a destructor for the jump to skip:
// the picture belongs to the caller. A failure after the last row (a broken
// table behind the picture) leaves the picture whole.
bool decode(jpeg_decompress_struct& info, ErrorJump& errors, const QByteArray& jpeg, int min_side,
            JpegLumaDecoder decoder, GreyImage& picture) {
    if (setjmp(errors.jump)) return errors.complete && !errors.damaged;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = MAX_MEMORY;
    info.progress = &errors.progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    if (!has_luma(info.jpeg_color_space) || !within_limits(info)) return false;
    info.scale_num = eighths_for(info.image_width, info.image_height, min_side);
    info.scale_denom = EIGHTHS;
    if (decoder != JpegLumaDecoder::library && info.scale_num == 1 &&
        luma_from_dc_of(info, picture))
        return true;
    if (decoder == JpegLumaDecoder::dc_only) return false;
    info.out_color_space = JCS_GRAYSCALE;
    errors.reading_picture = true;
    jpeg_start_decompress(&info);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    picture.span_width = static_cast<double>(info.image_width) * info.scale_num / EIGHTHS;
    picture.span_height = static_cast<double>(info.image_height) * info.scale_num / EIGHTHS;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            picture.pixels.data() + static_cast<std::size_t>(info.output_scanline) * picture.width;
        jpeg_read_scanlines(&info, &row, 1);
    }
    errors.reading_picture = false;
    errors.complete = true;
    jpeg_finish_decompress(&info);
    return !errors.damaged;
}

}  // namespace

std::optional<GreyImage> decode_jpeg_luma(const QByteArray& jpeg, int min_side,
                                          JpegLumaDecoder decoder,
                                          const std::atomic<bool>* cancel) {
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    errors.manager.emit_message = note_message;
    errors.progress.progress_monitor = watch_cancel;
    errors.cancel = cancel;
    GreyImage picture;
    const bool decoded = decode(info, errors, jpeg, min_side, decoder, picture);
    jpeg_destroy_decompress(&info);
    if (!decoded || picture.empty()) return std::nullopt;
    return picture;
}

}  // namespace arkistomo
