/*
 * Answers start-up questions about image decoding: whether the image library reads JPEG and PNG,
 * the Finnish message shown when it does not, and whether HEIF decodes.
 */
#include "catalogue/image_support.h"

#include "catalogue/heif_image.h"
#include "catalogue/image_library.h"

namespace arkistomo {

bool image_library_available() { return image_library_reads_jpeg_and_png(); }

QString image_library_missing_message() {
    return QStringLiteral(
        "Kuvakirjasto puuttuu, joten Arkistomo ei voi käynnistyä.\n\n"
        "Asenna Qt:n kuvaliitännäiset uudelleen (Debianissa ja Ubuntussa: "
        "sudo apt install qt6-image-formats-plugins libqt6gui6) tai asenna "
        "Arkistomo uudelleen ja käynnistä ohjelma sitten uudestaan.");
}

bool heif_enabled() {
    // The function-local static runs the decoder probe only once.
    static const bool enabled = heif_reader_can_decode();
    return enabled;
}

}  // namespace arkistomo
