#include "catalogue/jpeg_header.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

#include "catalogue/block_file.h"

namespace arkistomo {
namespace {

constexpr int MARKER_SOI = 0xD8;
constexpr int MARKER_EOI = 0xD9;
constexpr int MARKER_SOS = 0xDA;
constexpr int MARKER_APP1 = 0xE1;
constexpr int MARKER_TEM = 0x01;

const QByteArray EXIF_SIGNATURE("Exif\0\0", 6);

// Start-of-frame markers of every coding process; C4 (DHT), C8 (JPG) and
// CC (DAC) share the range but are tables.
bool is_frame_header(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length.
bool is_standalone(int marker) {
    return marker == MARKER_TEM || (marker >= 0xD0 && marker <= 0xD7);  // TEM, RST0-RST7
}

// An open BlockFile read from its start with the few calls of QIODevice
// that a segment walk makes. The walk reads one and two bytes at a time,
// where QIODevice's own bookkeeping would cost more than the bytes: this
// walk runs for every JPEG of a scan.
class BlockCursor {
public:
    explicit BlockCursor(BlockFile& file) : file_(file) {}

    qint64 pos() const { return pos_; }
    bool getChar(char* c) { return read(c, 1) == 1; }

    qint64 read(char* data, qint64 size) {
        const qint64 got = file_.read_at(pos_, data, size);
        if (got > 0) pos_ += got;
        return got;
    }

    // As QIODevice::skip on a file: no further than its end.
    qint64 skip(qint64 size) {
        const qint64 step = std::clamp<qint64>(size, 0, std::max<qint64>(0, file_.size() - pos_));
        pos_ += step;
        return step;
    }

private:
    BlockFile& file_;
    qint64 pos_ = 0;
};

// The next marker code, or -1 at the end of the file. Bytes between
// segments that belong to no marker are passed over, as decoders do, and
// so are fill bytes (runs of 0xFF) and stuffed zeros (0xFF 0x00).
template <class In>
int next_marker(In& in) {
    char c = 0;
    bool after_ff = false;
    while (in.getChar(&c)) {
        const auto byte = static_cast<uchar>(c);
        if (after_ff && byte != 0xFF && byte != 0x00) return byte;
        after_ff = byte == 0xFF;
    }
    return -1;
}

template <class In>
std::optional<quint16> read_u16(In& in) {
    uchar bytes[2];
    if (in.read(reinterpret_cast<char*>(bytes), 2) != 2) return std::nullopt;
    return qFromBigEndian<quint16>(bytes);
}

// Precision, height and width: the first five bytes of a frame header;
// the number of components follows when the file goes on.
bool read_frame_size(QIODevice& in, JpegHeader& header) {
    uchar frame[5];
    if (in.read(reinterpret_cast<char*>(frame), 5) != 5) return false;
    header.height = qFromBigEndian<quint16>(frame + 1);
    header.width = qFromBigEndian<quint16>(frame + 3);
    char components = 0;
    if (in.getChar(&components)) header.components = static_cast<uchar>(components);
    return true;
}

void keep_exif(const QByteArray& payload, JpegHeader& header) {
    if (header.exif.isEmpty() && payload.startsWith(EXIF_SIGNATURE))
        header.exif = payload.mid(EXIF_SIGNATURE.size());
}

}  // namespace

std::optional<JpegHeader> read_jpeg_header(QIODevice& in) {
    uchar start[2];
    if (in.read(reinterpret_cast<char*>(start), 2) != 2 || start[0] != 0xFF ||
        start[1] != MARKER_SOI)
        return std::nullopt;
    JpegHeader header;
    for (;;) {
        const int marker = next_marker(in);
        if (marker < 0 || marker == MARKER_EOI || marker == MARKER_SOS) return std::nullopt;
        if (is_standalone(marker) || marker == MARKER_SOI) continue;
        const std::optional<quint16> length = read_u16(in);
        if (!length || *length < 2) return std::nullopt;
        const qint64 payload = *length - 2;
        if (is_frame_header(marker)) {
            if (!read_frame_size(in, header)) return std::nullopt;
            return header;
        }
        if (marker == MARKER_APP1 && header.exif.isEmpty()) {
            keep_exif(in.read(payload), header);
            continue;
        }
        if (in.skip(payload) != payload) return std::nullopt;
    }
}

std::optional<qint64> jpeg_first_scan_offset(BlockFile& file) {
    BlockCursor in(file);
    uchar soi[2];
    if (in.read(reinterpret_cast<char*>(soi), 2) != 2 || soi[0] != 0xFF || soi[1] != MARKER_SOI)
        return std::nullopt;
    for (;;) {
        const int marker = next_marker(in);
        if (marker < 0 || marker == MARKER_EOI) return std::nullopt;
        if (marker == MARKER_SOS) return in.pos() - 2;
        if (is_standalone(marker) || marker == MARKER_SOI) continue;
        const std::optional<quint16> length = read_u16(in);
        if (!length || *length < 2) return std::nullopt;
        const qint64 payload = *length - 2;
        if (in.skip(payload) != payload) return std::nullopt;
    }
}

std::optional<JpegHeader> read_jpeg_header(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return read_jpeg_header(file);
}

}  // namespace arkistomo
