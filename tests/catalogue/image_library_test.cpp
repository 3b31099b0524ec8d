#include "catalogue/image_library.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "catalogue/image_library_module.h"
#include "catalogue/image_support.h"
#include "support/fixtures.h"

namespace arkistomo {
namespace {

using test::TempFolder;

struct Received {
    int calls = 0;
    DecodedPixels pixels;
    unsigned top_left = 0;  ///< the first pixel's word
};

void receive(void* receiver, const DecodedPixels& pixels) {
    auto& received = *static_cast<Received*>(receiver);
    ++received.calls;
    received.pixels = pixels;
    received.top_left = *reinterpret_cast<const unsigned*>(pixels.data);
}

// Qt's image readers are reached through the module beside the program:
// a header's size, and pixels turned as the EXIF orientation says, within
// the limits given.
TEST(ImageLibrary, TheModuleBesideTheProgramReadsHeadersAndPixels) {
    const ImageModule module = load_image_module(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(module.problem.isEmpty()) << module.problem.toStdString();
    EXPECT_TRUE(image_library_available());

    TempFolder tmp;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    const QString bmp = tmp.file(QStringLiteral("kuva.bmp"));
    const QString png = tmp.file(QStringLiteral("kuva.png"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    EXPECT_EQ(image_header_size(bmp, "bmp"), QSize(40, 30));
    EXPECT_FALSE(image_header_size(png, "bmp").isValid()) << "only the reader of the format named";

    Received received;
    ASSERT_TRUE(decode_image_pixels(png, 1000, 1'000'000, receive, &received));
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.pixels.width, 40);
    EXPECT_EQ(received.pixels.height, 30);
    EXPECT_EQ(received.pixels.layout, PixelLayout::rgb32);
    EXPECT_EQ(received.top_left, 0xffc86432u);

    struct Limit {
        int side;
        unsigned long long pixels;
    };
    for (const Limit limit : {Limit{39, 1'000'000}, Limit{1000, 40 * 30 - 1}}) {
        Received none;
        EXPECT_FALSE(decode_image_pixels(png, limit.side, limit.pixels, receive, &none));
        EXPECT_EQ(none.calls, 0);
    }
    Received nothing;
    EXPECT_FALSE(decode_image_pixels(tmp.file(QStringLiteral("ei_ole.png")), 1000, 1'000'000, receive, &nothing));
    EXPECT_EQ(nothing.calls, 0);
}

// Where the module is missing or is no library, the problem names it but
// no folder; the window then refuses to start with its message about the
// missing image library.
TEST(ImageLibrary, AModuleThatCannotBeLoadedIsNamed) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("ei kirjasto")}) {
        SCOPED_TRACE(bytes.isEmpty() ? "missing" : "not a library");
        TempFolder tmp;
        if (!bytes.isEmpty()) test::write_file(tmp.file(image_module_file_name()), bytes);
        const ImageModule module = load_image_module(tmp.path());
        EXPECT_FALSE(module.reads_jpeg_and_png);
        EXPECT_FALSE(module.header_size);
        EXPECT_FALSE(module.decode);
        EXPECT_TRUE(module.problem.contains(image_module_file_name())) << module.problem.toStdString();
        EXPECT_FALSE(module.problem.contains(tmp.path())) << module.problem.toStdString();
    }
}

}  // namespace
}  // namespace arkistomo
