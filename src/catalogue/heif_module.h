#pragma once
// The seam between the program and its HEIC/HEIF reader. The reader is a
// module of its own ("arkistomo_heif" beside the program) that the program
// loads when it first reads a HEIC file or asks whether it can: libheif
// pulls in its HEVC and AV1 codecs (libde265, libx265, libaom, libdav1d),
// whose loading and start-up code would otherwise be part of every start.
//
// The module exports the functions below by name; all are called through
// the types here, so the program and the module always agree on them.
// Built together with the program, never mixed across versions. The file
// is read through the program's own open device, never by name.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "catalogue/decoded_pixels.h"

class QIODevice;

namespace arkistomo {

/// What the container says of its primary image, without decoding it.
struct HeifHeader {
    int width = 0;   ///< as libheif presents it, rotation applied
    int height = 0;
    QByteArray exif;  ///< the EXIF block as stored: a 4-byte offset, then the TIFF data
};

/// libheif's version as the module runs with it ("1.15.1").
using HeifModuleVersion = const char* (*)();

/// Whether libheif has an HEVC decoder, without which no HEIC photo can be
/// read.
using HeifModuleCanDecode = bool (*)();

/// Reads the primary image's size and its EXIF block (left empty when
/// larger than `max_exif_bytes`) from the boxes of the container; false
/// when the file is no HEIF container or has no primary image. Never
/// throws.
using HeifModuleReadHeader = bool (*)(QIODevice* file, qint64 max_exif_bytes, HeifHeader* header);

/// Decodes the primary image, turned and mirrored as the file says, and
/// hands its pixels (PixelLayout::rgba8888) to `sink`; false (and no call)
/// when it cannot. Never throws.
using HeifModuleDecode = bool (*)(QIODevice* file, PixelSink sink, void* receiver);

inline constexpr char HEIF_MODULE_VERSION_SYMBOL[] = "arkistomo_heif_version";
inline constexpr char HEIF_MODULE_CAN_DECODE_SYMBOL[] = "arkistomo_heif_can_decode";
inline constexpr char HEIF_MODULE_READ_HEADER_SYMBOL[] = "arkistomo_heif_read_header";
inline constexpr char HEIF_MODULE_DECODE_SYMBOL[] = "arkistomo_heif_decode";

/// The module's file name as the build made it ("arkistomo_heif.so",
/// "arkistomo_heif.dll").
QString heif_module_file_name();

/// The module as loaded: its functions, or in Finnish why it could not be
/// loaded.
struct HeifModule {
    HeifModuleVersion version = nullptr;
    HeifModuleCanDecode can_decode = nullptr;
    HeifModuleReadHeader read_header = nullptr;
    HeifModuleDecode decode = nullptr;
    QString problem;  ///< empty once loaded
};

/// Loads the module from the folder (see reader_module.h).
HeifModule load_heif_module(const QString& folder);

/// What heif_reader_version() says of the module: its libheif version, or
/// that HEIC photos are not read and why.
QString heif_module_version_text(const HeifModule& module);

}  // namespace arkistomo
