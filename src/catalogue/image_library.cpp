/*
 * Loads the image library module once and forwards each call to its exported functions. When
 * loading fails, every pointer stays null, so each wrapper gives its empty answer (false or an
 * invalid size) without calling into the module.
 */
#include "catalogue/image_library.h"

#include "catalogue/image_library_module.h"
#include "catalogue/reader_module.h"

namespace arkistomo {
namespace {

// The module beside the program, loaded by the first call from any thread.
const ImageModule& image_module() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const ImageModule module = load_image_module(reader_module_folder());
    return module;
}

}  // namespace

QString image_module_file_name() { return QStringLiteral(ARKISTOMO_IMAGE_MODULE_FILE); }

ImageModule load_image_module(const QString& folder) {
    const ReaderModuleLoad load =
        load_reader_module(folder, image_module_file_name(),
                           {IMAGE_MODULE_READS_JPEG_AND_PNG_SYMBOL, IMAGE_MODULE_HEADER_SIZE_SYMBOL,
                            IMAGE_MODULE_DECODE_SYMBOL},
                           QStringLiteral("kuvakirjasto"));
    ImageModule module;
    module.problem = load.problem;
    // An empty list means the load failed: the pointers stay null and `problem` holds the reason.
    if (load.functions.empty()) return module;
    // The indexes follow the order of the symbol names passed above.
    module.reads_jpeg_and_png = reinterpret_cast<ImageModuleReadsJpegAndPng>(load.functions[0]);
    module.header_size = reinterpret_cast<ImageModuleHeaderSize>(load.functions[1]);
    module.decode = reinterpret_cast<ImageModuleDecode>(load.functions[2]);
    return module;
}

bool image_library_reads_jpeg_and_png() {
    const ImageModule& module = image_module();
    return module.reads_jpeg_and_png && module.reads_jpeg_and_png();
}

QSize image_header_size(const QString& path, const QByteArray& format) {
    const ImageModule& module = image_module();
    if (!module.header_size) return {};
    // -1 × -1 is an invalid QSize, the same answer the module gives when the header cannot be
    // read.
    int width = -1;
    int height = -1;
    module.header_size(&path, format.constData(), &width, &height);
    return {width, height};
}

bool decode_image_pixels(const QString& path, int max_side, unsigned long long max_pixels, PixelSink sink,
                         void* receiver) {
    const ImageModule& module = image_module();
    return module.decode && module.decode(&path, max_side, max_pixels, sink, receiver);
}

}  // namespace arkistomo
