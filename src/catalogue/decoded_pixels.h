#pragma once
// Decoded pixels as a reader module hands them to the program: the module
// decodes, the program looks at the rows while the call lasts. Plain
// memory, so that the program's own code needs no image library to look at
// them.

namespace arkistomo {

enum class PixelLayout {
    rgba8888,  ///< four bytes a pixel: red, green, blue, alpha
    rgb32      ///< one 32-bit word a pixel, 0xffRRGGBB in the machine's byte order
};

struct DecodedPixels {
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  ///< bytes from one row to the next
    PixelLayout layout = PixelLayout::rgba8888;
};

/// Receives the pixels; they are valid only during the call.
using PixelSink = void (*)(void* receiver, const DecodedPixels& pixels);

}  // namespace arkistomo
