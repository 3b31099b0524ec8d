#pragma once
// The seam between the program and Qt's image readers (QtGui with its
// format plugins). They live in a module of their own ("arkistomo_image"
// beside the program) that the program loads when it first needs them: for
// a BMP, GIF or WebP header that Exiv2 does not read, and for the pixels of
// a photo that is not a JPEG (the similar-image search). QtGui pulls in
// some thirty libraries (X11, EGL, fontconfig, freetype, harfbuzz, D-Bus,
// glib...) that the command line would otherwise load at every start.
//
// The module exports the functions below by name; all are called through
// the types here. Built together with the program, never mixed across
// versions.

#include <QString>

#include "catalogue/decoded_pixels.h"

namespace arkistomo {

/// Whether Qt's readers for JPEG and PNG are there.
using ImageModuleReadsJpegAndPng = bool (*)();

/// The picture's size as its header says, read by Qt's reader for that one
/// format ("bmp", "gif", "webp"); -1 × -1 when it cannot be read.
using ImageModuleHeaderSize = void (*)(const QString* path, const char* format, int* width, int* height);

/// Decodes the file with the reader its content asks for, turned as its
/// EXIF orientation says, and hands its pixels (PixelLayout::rgb32) to
/// `sink`; false (and no call) when it cannot be decoded or its header
/// claims a side longer than `max_side` or more than `max_pixels` pixels.
/// Never throws.
using ImageModuleDecode = bool (*)(const QString* path, int max_side, unsigned long long max_pixels,
                                   PixelSink sink, void* receiver);

inline constexpr char IMAGE_MODULE_READS_JPEG_AND_PNG_SYMBOL[] = "arkistomo_image_reads_jpeg_and_png";
inline constexpr char IMAGE_MODULE_HEADER_SIZE_SYMBOL[] = "arkistomo_image_header_size";
inline constexpr char IMAGE_MODULE_DECODE_SYMBOL[] = "arkistomo_image_decode";

/// The module's file name as the build made it ("arkistomo_image.so",
/// "arkistomo_image.dll").
QString image_module_file_name();

/// The module as loaded: its functions, or in Finnish why it could not be
/// loaded.
struct ImageModule {
    ImageModuleReadsJpegAndPng reads_jpeg_and_png = nullptr;
    ImageModuleHeaderSize header_size = nullptr;
    ImageModuleDecode decode = nullptr;
    QString problem;  ///< empty once loaded
};

/// Loads the module from the folder (see reader_module.h).
ImageModule load_image_module(const QString& folder);

}  // namespace arkistomo
