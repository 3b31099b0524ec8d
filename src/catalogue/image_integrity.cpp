#include "catalogue/image_integrity.h"

#include <QByteArrayView>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "catalogue/block_file.h"
#include "catalogue/jpeg_header.h"

namespace arkistomo {
namespace {

// A HEIF file's meta box holds item properties and locations: a few
// kilobytes. One claiming more is not read.
constexpr qint64 MAX_META_BYTES = 16 * 1024 * 1024;
// A TIFF's directory chain is short (the image, perhaps a thumbnail); a
// longer one is more likely a loop.
constexpr int MAX_TIFF_DIRECTORIES = 16;

// Up to `length` bytes (fewer at the end of the file); nothing on an error.
QByteArray read_at(BlockFile& file, qint64 offset, qint64 length) {
    if (offset < 0 || length < 0 || offset > file.size()) return {};
    QByteArray bytes(std::min(length, file.size() - offset), Qt::Uninitialized);
    const qint64 got = file.read_at(offset, bytes.data(), bytes.size());
    if (got < 0) return {};
    bytes.truncate(got);
    return bytes;
}

// --- JPEG -----------------------------------------------------------------------

// Searched from the end, where a whole file has its marker: a forward
// search would pass over every byte of the block first (that search was
// most of what the check cost).
bool holds_end_of_image(QByteArrayView bytes) {
    for (qsizetype i = bytes.size() - 1; i > 0; --i)
        if (bytes[i] == '\xD9' && bytes[i - 1] == '\xFF') return true;
    return false;
}

// Entropy-coded data never holds the end-of-image marker (a 0xFF there is
// followed by a stuffed zero or a restart number), so an end marker anywhere
// after the first scan's start ends the image, and whatever follows it is a
// trailer. The search runs from the end of the file backwards: a camera's
// file ends with the marker or with a trailer that holds one soon, and only
// a cut file is read back to its first scan.
bool jpeg_truncated(BlockFile& file, qint64 size) {
    const std::optional<qint64> scan = jpeg_first_scan_offset(file);
    if (!scan) return true;
    qint64 end = size;
    qint64 block = 4096;
    for (;;) {
        const qint64 from = std::max(*scan, end - block);
        const QByteArray bytes = read_at(file, from, end - from);
        if (bytes.size() != end - from) return false;  // a read error is not damage
        if (holds_end_of_image(bytes)) return false;
        if (from == *scan) return true;
        end = from + 1;  // a marker split between two blocks is still found
        block = 256 * 1024;
    }
}

// --- PNG -----------------------------------------------------------------------

const QByteArray PNG_END_CHUNK("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
constexpr qint64 PNG_SIGNATURE_SIZE = 8;

// Almost every PNG ends with its end chunk; only one that does not has its
// chunks walked, to tell bytes after the end chunk (harmless) from a cut.
bool png_truncated(BlockFile& file, qint64 size) {
    if (size >= PNG_END_CHUNK.size() &&
        read_at(file, size - PNG_END_CHUNK.size(), PNG_END_CHUNK.size()) == PNG_END_CHUNK)
        return false;
    qint64 pos = PNG_SIGNATURE_SIZE;
    while (pos + 8 <= size) {
        const QByteArray header = read_at(file, pos, 8);
        if (header.size() != 8) return false;
        const qint64 length = qFromBigEndian<quint32>(header.constData());
        const qint64 next = pos + 12 + length;  // length, type, data, CRC
        if (next > size) return true;
        if (header.mid(4, 4) == "IEND") return false;
        pos = next;
    }
    return true;
}

// --- WebP -----------------------------------------------------------------------

bool webp_truncated(const QByteArray& head, qint64 size) {
    const qint64 riff_size = qFromLittleEndian<quint32>(head.constData() + 4);
    return 8 + riff_size > size;
}

// --- BMP -----------------------------------------------------------------------

constexpr int BMP_RGB = 0, BMP_BITFIELDS = 3;

// Uncompressed rows have a fixed length, so where the pixels end follows
// from the header; compressed ones are left alone.
bool bmp_truncated(BlockFile& file, qint64 size) {
    const QByteArray header = read_at(file, 0, 34);
    if (header.size() < 26) return false;
    const char* h = header.constData();
    const qint64 pixels_at = qFromLittleEndian<quint32>(h + 10);
    const quint32 info_size = qFromLittleEndian<quint32>(h + 14);
    qint64 width = 0, height = 0, bits = 0, compression = BMP_RGB;
    if (info_size == 12) {  // OS/2
        width = qFromLittleEndian<quint16>(h + 18);
        height = qFromLittleEndian<quint16>(h + 20);
        bits = qFromLittleEndian<quint16>(h + 24);
    } else if (info_size >= 40 && header.size() == 34) {
        width = qFromLittleEndian<qint32>(h + 18);
        height = std::abs(qint64(qFromLittleEndian<qint32>(h + 22)));  // negative: top-down
        bits = qFromLittleEndian<quint16>(h + 28);
        compression = qFromLittleEndian<quint32>(h + 30);
    } else {
        return false;
    }
    if (compression != BMP_RGB && compression != BMP_BITFIELDS) return false;
    if (width <= 0 || bits <= 0 || bits > 32) return false;
    const qint64 row = (width * bits + 31) / 32 * 4;
    return pixels_at + row * height > size;
}

// --- TIFF -----------------------------------------------------------------------

class TiffReader {
public:
    TiffReader(BlockFile& file, qint64 size, bool little) : file_(file), size_(size), little_(little) {}

    /// True when a directory, or a strip or tile that it lists, lies beyond
    /// the end of the file.
    bool truncated(qint64 directory) {
        for (int n = 0; n < MAX_TIFF_DIRECTORIES && directory != 0; ++n) {
            const QByteArray count_bytes = read_at(file_, directory, 2);
            if (count_bytes.size() != 2) return true;
            const int count = u16(count_bytes.constData());
            const QByteArray entries = read_at(file_, directory + 2, qint64(count) * 12 + 4);
            if (entries.size() != qint64(count) * 12 + 4) return true;
            if (data_beyond_end(entries, count)) return true;
            directory = u32(entries.constData() + count * 12);
        }
        return false;
    }

private:
    struct Field {
        int type = 0;
        qint64 count = 0;
        QByteArray values;
    };

    static constexpr int TAG_STRIP_OFFSETS = 273, TAG_STRIP_BYTE_COUNTS = 279;
    static constexpr int TAG_TILE_OFFSETS = 324, TAG_TILE_BYTE_COUNTS = 325;
    static constexpr int TYPE_SHORT = 3, TYPE_LONG = 4;

    // Strip offsets and byte counts, then tile offsets and byte counts.
    bool data_beyond_end(const QByteArray& entries, int count) {
        std::optional<Field> fields[4];
        for (int i = 0; i < count; ++i) {
            const char* entry = entries.constData() + i * 12;
            const int slot = slot_of(static_cast<int>(u16(entry)));
            if (slot < 0) continue;
            fields[slot] = field(entry);
            if (!fields[slot]) return true;
        }
        for (int pair : {0, 2})
            if (fields[pair] && fields[pair + 1] &&
                extents_beyond_end(*fields[pair], *fields[pair + 1]))
                return true;
        return false;
    }

    static int slot_of(int tag) {
        switch (tag) {
            case TAG_STRIP_OFFSETS:
                return 0;
            case TAG_STRIP_BYTE_COUNTS:
                return 1;
            case TAG_TILE_OFFSETS:
                return 2;
            case TAG_TILE_BYTE_COUNTS:
                return 3;
            default:
                return -1;
        }
    }

    // The values of a short or long array (none of another type); nothing
    // when the array itself lies beyond the end of the file.
    std::optional<Field> field(const char* entry) {
        Field f;
        f.type = static_cast<int>(u16(entry + 2));
        const int width = f.type == TYPE_SHORT ? 2 : f.type == TYPE_LONG ? 4 : 0;
        if (width == 0) return f;
        f.count = u32(entry + 4);
        const qint64 bytes = f.count * width;
        if (bytes <= 4) {
            f.values = QByteArray(entry + 8, static_cast<qsizetype>(bytes));
            return f;
        }
        const qint64 at = u32(entry + 8);
        if (at + bytes > size_) return std::nullopt;
        f.values = read_at(file_, at, bytes);
        if (f.values.size() != bytes) return std::nullopt;
        return f;
    }

    qint64 value(const Field& f, qint64 i) const {
        const char* at = f.values.constData();
        return f.type == TYPE_SHORT ? u16(at + 2 * i) : u32(at + 4 * i);
    }

    bool extents_beyond_end(const Field& offsets, const Field& counts) const {
        const qint64 n = std::min(offsets.count, counts.count);
        for (qint64 i = 0; i < n; ++i)
            if (value(offsets, i) + value(counts, i) > size_) return true;
        return false;
    }

    qint64 u16(const char* at) const {
        return little_ ? qFromLittleEndian<quint16>(at) : qFromBigEndian<quint16>(at);
    }
    qint64 u32(const char* at) const {
        return little_ ? qFromLittleEndian<quint32>(at) : qFromBigEndian<quint32>(at);
    }

    BlockFile& file_;
    qint64 size_;
    bool little_;
};

bool tiff_truncated(BlockFile& file, const QByteArray& head, qint64 size) {
    const bool little = head.startsWith("II");
    TiffReader reader(file, size, little);
    const char* at = head.constData() + 4;
    const qint64 first = little ? qFromLittleEndian<quint32>(at) : qFromBigEndian<quint32>(at);
    return reader.truncated(first);
}

// --- HEIF -----------------------------------------------------------------------

// Reads big-endian numbers of 0 to 8 bytes from a box held in memory;
// running past its end marks the cursor as failed.
class Cursor {
public:
    explicit Cursor(QByteArrayView bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    qint64 pos() const { return pos_; }
    void seek(qint64 pos) { pos_ = pos; }

    quint64 number(int width) {
        if (width == 0) return 0;
        if (width < 0 || width > 8 || pos_ + width > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < width; ++i) value = value << 8 | static_cast<uchar>(bytes_[pos_ + i]);
        pos_ += width;
        return value;
    }

private:
    QByteArrayView bytes_;
    qint64 pos_ = 0;
    bool ok_ = true;
};

// The furthest byte that the item locations (the iloc box) point at in this
// file; items built in the meta box itself or kept in other files are left
// out. Nothing when the box cannot be read.
std::optional<quint64> iloc_end(QByteArrayView iloc) {
    Cursor in(iloc);
    const int version = static_cast<int>(in.number(1));
    in.number(3);  // flags
    const quint64 sizes = in.number(2);
    const int offset_size = int(sizes >> 12 & 15), length_size = int(sizes >> 8 & 15);
    const int base_offset_size = int(sizes >> 4 & 15);
    const int index_size = version >= 1 ? int(sizes & 15) : 0;
    const quint64 items = in.number(version < 2 ? 2 : 4);
    quint64 furthest = 0;
    for (quint64 i = 0; i < items && in.ok(); ++i) {
        in.number(version < 2 ? 2 : 4);  // item id
        const int construction = version >= 1 ? int(in.number(2) & 15) : 0;
        const quint64 reference = in.number(2);
        const quint64 base = in.number(base_offset_size);
        const quint64 extents = in.number(2);
        for (quint64 e = 0; e < extents && in.ok(); ++e) {
            in.number(index_size);
            const quint64 offset = in.number(offset_size);
            const quint64 length = in.number(length_size);
            if (construction == 0 && reference == 0)
                furthest = std::max(furthest, base + offset + length);
        }
    }
    if (!in.ok()) return std::nullopt;
    return furthest;
}

// The child box of that type among the boxes in `bytes`, from `from` on.
std::optional<QByteArrayView> child_box(QByteArrayView bytes, qint64 from, const char* type) {
    Cursor in(bytes);
    in.seek(from);
    while (in.pos() + 8 <= bytes.size()) {
        const qint64 start = in.pos();
        const quint64 size = in.number(4);
        const QByteArrayView name = bytes.sliced(start + 4, 4);
        if (size < 8 || start + qint64(size) > bytes.size()) return std::nullopt;
        if (name == QByteArrayView(type, 4)) return bytes.sliced(start + 8, qint64(size) - 8);
        in.seek(start + qint64(size));
    }
    return std::nullopt;
}

bool meta_points_beyond_end(const QByteArray& meta, qint64 size) {
    // meta is a full box: version and flags before its children.
    const std::optional<QByteArrayView> iloc = child_box(meta, 4, "iloc");
    if (!iloc) return false;
    const std::optional<quint64> end = iloc_end(*iloc);
    return end && *end > quint64(size);
}

// The top-level boxes are walked by their headers; a box that reaches past
// the end of the file (the media data box, as a rule) was cut, and so was a
// file whose item locations point past it.
bool heif_truncated(BlockFile& file, qint64 size) {
    qint64 pos = 0;
    while (pos + 8 <= size) {
        const QByteArray header = read_at(file, pos, 16);
        if (header.size() < 8) return false;
        qint64 box = qFromBigEndian<quint32>(header.constData());
        qint64 header_size = 8;
        if (box == 1) {
            if (header.size() < 16) return true;
            box = static_cast<qint64>(qFromBigEndian<quint64>(header.constData() + 8));
            header_size = 16;
        } else if (box == 0) {
            box = size - pos;  // to the end of the file
        }
        if (box < header_size) return false;  // malformed, not cut
        if (pos + box > size) return true;
        if (header.mid(4, 4) == "meta" && box <= MAX_META_BYTES &&
            meta_points_beyond_end(read_at(file, pos + header_size, box - header_size), size))
            return true;
        pos += box;
    }
    return false;
}

bool is_tiff(const QByteArray& head) {
    return head.startsWith(QByteArrayView("II*\0", 4)) ||
           head.startsWith(QByteArrayView("MM\0*", 4));
}

}  // namespace

bool image_is_truncated(const QString& path) {
    BlockFile file(path);
    file.open_for_reading();
    return image_is_truncated(file);
}

bool image_is_truncated(BlockFile& file) {
    // Every image of a scan passes here: the file is read in a few blocks
    // (its head, then the end its format points at), not through QFile's
    // buffer.
    if (!file.isOpen()) return false;
    const qint64 size = file.size();
    const QByteArray head = read_at(file, 0, 12);
    if (head.size() < 12) return false;
    if (head.startsWith("\xFF\xD8\xFF")) return jpeg_truncated(file, size);
    if (head.startsWith("\x89PNG\r\n\x1A\n")) return png_truncated(file, size);
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return webp_truncated(head, size);
    if (is_tiff(head)) return tiff_truncated(file, head, size);
    if (head.startsWith("BM")) return bmp_truncated(file, size);
    if (head.mid(4, 4) == "ftyp") return heif_truncated(file, size);
    return false;
}

}  // namespace arkistomo
