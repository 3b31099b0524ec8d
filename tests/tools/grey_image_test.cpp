// Grey pictures: the BT.601 grey of an image and turning by the EXIF
// orientation.

#include "tools/grey_image.h"

#include <gtest/gtest.h>
#include <string>

namespace arkistomo {
namespace {

// A picture of letters, one byte a pixel.
GreyImage letters(int width, int height, const std::string& pixels) {
    return {width, height, std::vector<std::uint8_t>(pixels.begin(), pixels.end())};
}

std::string as_text(const GreyImage& image) {
    return std::string(image.pixels.begin(), image.pixels.end());
}

TEST(GreyImage, UprightFollowsTheOrientationTag) {
    // Stored:  a b c
    //          d e f
    const GreyImage stored = letters(3, 2, "abcdef");
    struct Case {
        int orientation;
        int width;
        const char* viewed;  // row after row
    };
    // What the tag's definition says of the stored first row and column:
    // 2 mirrored, 3 upside down, 4 upside down and mirrored; 5 the first
    // row on the left, the first column on top; 6 first row on the right,
    // first column on top; 7 right and bottom; 8 left and bottom.
    const std::vector<Case> cases = {
        {1, 3, "abcdef"}, {2, 3, "cbafed"}, {3, 3, "fedcba"}, {4, 3, "defabc"},
        {5, 2, "adbecf"}, {6, 2, "daebfc"}, {7, 2, "fcebda"}, {8, 2, "cfbead"},
        {0, 3, "abcdef"}, {9, 3, "abcdef"},  // no such orientation: as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const GreyImage viewed = upright(stored, c.orientation);
        EXPECT_EQ(viewed.width, c.width);
        EXPECT_EQ(viewed.height, 6 / c.width);
        EXPECT_EQ(as_text(viewed), c.viewed);
    }
}

TEST(GreyImage, TurningSwapsTheReachOfAShrunkPicture) {
    GreyImage stored = letters(3, 2, "abcdef");
    stored.span_width = 2.5;
    stored.span_height = 1.75;
    const GreyImage mirrored = upright(stored, 2);
    EXPECT_EQ(mirrored.across(), 2.5);
    EXPECT_EQ(mirrored.down(), 1.75);
    const GreyImage turned = upright(stored, 6);
    EXPECT_EQ(turned.across(), 1.75);
    EXPECT_EQ(turned.down(), 2.5);
    // A whole picture reaches its width and height.
    EXPECT_EQ(upright(letters(3, 2, "abcdef"), 6).across(), 2.0);
}

TEST(GreyImage, GreyOfAnImageUsesTheBt601WeightsRounded) {
    QImage image(4, 1, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(12, 200, 99)};
    for (int x = 0; x < 4; ++x) image.setPixel(x, 0, colours[x]);
    const GreyImage grey = grey_of(image);
    ASSERT_EQ(grey.width, 4);
    ASSERT_EQ(grey.height, 1);
    // 0.299 × 255 = 76.2; 0.587 × 255 = 149.7; 0.114 × 255 = 29.1;
    // 0.299 × 12 + 0.587 × 200 + 0.114 × 99 = 132.3
    EXPECT_EQ(grey.pixels, (std::vector<std::uint8_t>{76, 150, 29, 132}));
    EXPECT_TRUE(grey_of(QImage()).empty());
}

}  // namespace
}  // namespace arkistomo
