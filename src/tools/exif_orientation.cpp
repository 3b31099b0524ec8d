/*
 * Reads the EXIF orientation from a TIFF block. TiffReader takes the byte order from the block's
 * first two bytes and reads 2- and 4-byte numbers that never reach past the block.
 * exif_orientation checks the header, then walks the first directory's 12-byte entries until the
 * orientation tag. Any failed read gives 1.
 */
#include "tools/exif_orientation.h"

#include <cstdint>
#include <optional>

namespace arkistomo {

namespace {

constexpr std::uint16_t ORIENTATION_TAG = 0x0112;
constexpr std::uint16_t TYPE_SHORT = 3;
constexpr int ENTRY_BYTES = 12;

class TiffReader {
public:
    explicit TiffReader(const QByteArray& tiff) : bytes_(tiff) {
        if (tiff.startsWith("II"))
            little_endian_ = true;
        else if (tiff.startsWith("MM"))
            little_endian_ = false;
        else
            valid_ = false;
    }

    bool valid() const { return valid_; }

    std::optional<std::uint32_t> u16(qsizetype at) const { return number(at, 2); }
    std::optional<std::uint32_t> u32(qsizetype at) const { return number(at, 4); }

private:
    std::optional<std::uint32_t> number(qsizetype at, int width) const {
        // The bound is written as size minus width so that at plus width cannot overflow. With 10
        // bytes and width 4, the last allowed start is 6, covering bytes 6 to 9.
        if (at < 0 || at > bytes_.size() - width) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i) {
            // Little-endian reads from the last byte back, so the most significant byte is always
            // shifted in first.
            const auto byte =
                static_cast<std::uint8_t>(bytes_[at + (little_endian_ ? width - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

    // A reference, so the reader must not outlive the array it was given.
    const QByteArray& bytes_;
    bool little_endian_ = true;
    bool valid_ = true;
};

}  // namespace

int exif_orientation(const QByteArray& tiff) {
    const TiffReader reader(tiff);
    if (!reader.valid() || reader.u16(2) != 42u) return EXIF_AS_STORED;
    const std::optional<std::uint32_t> directory = reader.u32(4);
    if (!directory) return EXIF_AS_STORED;
    const std::optional<std::uint32_t> entries = reader.u16(*directory);
    if (!entries) return EXIF_AS_STORED;
    for (std::uint32_t i = 0; i < *entries; ++i) {
        const qsizetype entry =
            static_cast<qsizetype>(*directory) + 2 + static_cast<qsizetype>(i) * ENTRY_BYTES;
        const std::optional<std::uint32_t> tag = reader.u16(entry);
        if (!tag) return EXIF_AS_STORED;  // the directory runs past the block
        if (*tag != ORIENTATION_TAG) continue;
        if (reader.u16(entry + 2) != TYPE_SHORT || reader.u32(entry + 4) != 1u)
            return EXIF_AS_STORED;
        // A single short sits in the first two bytes of the entry's 4-byte value field.
        const std::optional<std::uint32_t> value = reader.u16(entry + 8);
        return value && *value >= 1 && *value <= 8 ? static_cast<int>(*value) : EXIF_AS_STORED;
    }
    return EXIF_AS_STORED;
}

}  // namespace arkistomo
