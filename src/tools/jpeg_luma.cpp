#include "tools/jpeg_luma.h"

#include <csetjmp>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
// clang-format on

namespace arkistomo {

namespace {

constexpr unsigned EIGHTHS = 8;

// libjpeg reports a fatal error by calling error_exit, which must not
// return; jumping back to the decoding function is its documented way out.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jump_back(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Warnings about damaged data would go to standard error.
void stay_quiet(j_common_ptr) {}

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

// Every call into libjpeg that can fail lies between setjmp and the end of
// this function, and no object here has a destructor for the jump to skip:
// the picture belongs to the caller.
bool decode(jpeg_decompress_struct& info, ErrorJump& errors, const QByteArray& jpeg, int min_side,
            GreyImage& picture) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    if (!has_luma(info.jpeg_color_space)) return false;
    info.out_color_space = JCS_GRAYSCALE;
    info.scale_num = eighths_for(info.image_width, info.image_height, min_side);
    info.scale_denom = EIGHTHS;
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
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

std::optional<GreyImage> decode_jpeg_luma(const QByteArray& jpeg, int min_side) {
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    errors.manager.output_message = stay_quiet;
    GreyImage picture;
    const bool decoded = decode(info, errors, jpeg, min_side, picture);
    jpeg_destroy_decompress(&info);
    if (!decoded || picture.empty()) return std::nullopt;
    return picture;
}

}  // namespace arkistomo
