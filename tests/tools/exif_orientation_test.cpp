// The orientation tag read from an EXIF block's first directory.

#include "tools/exif_orientation.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace arkistomo {
namespace {

// One 12-byte directory entry with a 16-bit value. The count is written as given, so an entry may
// claim more values than it holds.
struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::uint16_t value;
};

// A TIFF structure with one directory right after its header.
QByteArray tiff(bool big_endian, const std::vector<Entry>& entries) {
    QByteArray bytes;
    // Writes the lowest width bytes of value in the chosen byte order.
    auto put = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (big_endian ? width - 1 - i : i);
            bytes.append(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    // The header holds the byte order mark, the number 42 and offset 8 of the first directory,
    // which begins right after these eight bytes.
    bytes.append(big_endian ? "MM" : "II");
    put(42, 2);
    put(8, 4);
    put(static_cast<std::uint32_t>(entries.size()), 2);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(e.count, 4);
        put(e.value, 2);  // a short sits at the start of the value field
        put(0, 2);
    }
    put(0, 4);  // no next directory
    return bytes;
}

// These are the TIFF field type codes. LONG here is a 16-bit constant local to this file.
constexpr std::uint16_t ORIENTATION = 0x0112, SHORT = 3, LONG = 4, ASCII = 2;

// Anything other than a single SHORT with a value from 1 to 8, and any block that cannot be
// followed, gives 1.
TEST(ExifOrientation, ReadsOnlyASingleShortFromOneToEight) {
    const Entry make{0x010F, ASCII, 4, 0};
    struct Case {
        const char* name;
        QByteArray block;
        int orientation;
    };
    // The truncated case cuts at 8 + 2 + 12 + 9 bytes: the header, the entry count, the whole
    // first entry and 9 bytes of the second. The last case sets the count's low byte to 9 while
    // only one entry follows.
    const std::vector<Case> cases = {
        {"little-endian", tiff(false, {{ORIENTATION, SHORT, 1, 6}}), 6},
        {"big-endian", tiff(true, {{ORIENTATION, SHORT, 1, 8}}), 8},
        {"after other tags", tiff(true, {make, {ORIENTATION, SHORT, 1, 3}}), 3},
        {"no tag", tiff(false, {make}), 1},
        {"no entries", tiff(false, {}), 1},
        {"zero", tiff(false, {{ORIENTATION, SHORT, 1, 0}}), 1},
        {"nine", tiff(false, {{ORIENTATION, SHORT, 1, 9}}), 1},
        {"a long", tiff(false, {{ORIENTATION, LONG, 1, 6}}), 1},
        {"two values", tiff(false, {{ORIENTATION, SHORT, 2, 6}}), 1},
        {"empty block", QByteArray(), 1},
        {"no byte order", QByteArray("XX") + tiff(false, {{ORIENTATION, SHORT, 1, 6}}).mid(2), 1},
        {"not 42", tiff(false, {{ORIENTATION, SHORT, 1, 6}}).replace(2, 1, "\x2B"), 1},
        {"directory past the end", tiff(false, {{ORIENTATION, SHORT, 1, 6}}).replace(4, 1, "\xF0"),
         1},
        // The count says two entries, the block ends inside the second.
        {"entries past the end",
         tiff(false, {make, {ORIENTATION, SHORT, 1, 6}}).left(8 + 2 + 12 + 9), 1},
        {"more entries than the block holds", tiff(false, {make}).replace(8, 1, "\x09"), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(exif_orientation(c.block), c.orientation) << c.name;
}

}  // namespace
}  // namespace arkistomo
