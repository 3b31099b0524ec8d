#pragma once
// Image decoding set-up, done once at start-up before any window opens.

#include <QString>

namespace arkistomo {

/// True when the image library can decode JPEG; without it the program
/// cannot show or examine photos and does not start.
bool image_library_available();

/// The Finnish message shown when the image library is missing.
QString image_library_missing_message();

/// Whether HEIC/HEIF files can be decoded (libheif with an HEVC decoder).
/// Decided the first time it is asked and fixed for the life of the process.
bool heif_enabled();

}  // namespace arkistomo
